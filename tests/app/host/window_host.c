/* A host program of its own that starts the runtime and shows a patcher in
 * a window, as a program embedding the runtime does: on an X server no
 * window manager has prepared, the window-manager names the toolkit only
 * looks up must exist before the window is made, or the first window draws
 * an X protocol error that ends the process. Run on a display of its own. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

#include "tessel/tessel.h"

int main(void) {
    /* Held open to the end: the last client leaving a fresh server resets
     * it, and a reset under way as the runtime connects drops the names it
     * makes. */
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        printf("window_host: SKIP: no display\n");
        return 0;
    }
    runtime_startup();
    t_object *patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, NULL);
    if (!patcher) {
        fprintf(stderr, "window_host: no patcher\n");
        return 1;
    }
    object_method(patcher, gensym("vis"));
    t_object *view = (t_object *)object_attr_getobj(patcher, gensym("firstview"));
    t_object *window = NULL;
    if (view) object_method(view, gensym("getwind"), &window);
    void *native = window ? object_method(window, gensym("getsyswind")) : NULL;
    if (!native) {
        fprintf(stderr, "window_host: the patcher has no window on the display\n");
        return 1;
    }
    object_free(patcher);
    runtime_shutdown();
    printf("window_host: a window shown and closed\n");
    XCloseDisplay(display);
    return 0;
}
