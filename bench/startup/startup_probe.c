/* TesselRT's start-up up to the point where the main patcher opens. The
 * program is TesselRT's own entry over the same shared library; placed
 * beside a container of its name it runs standalone. Through the plug-in
 * path hook, which start-up calls before it queues the container load, it
 * asks `tessel` to quit: the quit attempt is queued first, so the run ends
 * at the first service of the low-priority queue, where the load (and with
 * it the main patcher) begins. Only the exported interface is used. */
#include "tessel/tessel.h"

static void quitWhenTheQueueRuns(long unused) {
    (void)unused;
    t_object *app = (t_object *)gensym("tessel")->s_thing;
    if (app) typedmess(app, gensym("quit"), 0, NULL);
}

int main(int argc, const char *argv[]) {
    gensym("##setplugpath##")->s_thing = (t_object *)(void *)quitWhenTheQueueRuns;
    return tessel_application_main(argc, argv);
}
