// "thispatcher": sends its messages to the patcher it was made in, on the
// main thread, and writes its own lines when that patcher is saved in the
// older text form. The patcher's methods that answer with data (window
// information, path names) send it through the objects published under
// "g_thispatcher_out" and "g_thispatcher_out2" while one message runs.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "kernel/dispatch.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "object/liveness.h"

namespace tessel::builtins {

namespace {

struct Thispatcher {
    t_object ob;
    void *obex;
    t_object *patcher;
    t_outlet *windowOut; // left
    t_outlet *pathOut;   // right
    char saveWindow;
};

t_class *thispatcherClass = nullptr;

t_symbol *boundQ() { return gensym("#Q"); }

void *thispatcherNew() {
    auto *x = static_cast<Thispatcher *>(object_alloc(thispatcherClass));
    if (!x) return nullptr;
    x->patcher = patcherBeingBuilt();
    x->pathOut = outlet_new_sym(x, nullptr);
    x->windowOut = outlet_new_sym(x, nullptr);
    boundQ()->s_thing = x;
    return x;
}

// "#Q" never outlives the object it names.
void thispatcherFree(Thispatcher *x) {
    if (boundQ()->s_thing == x) boundQ()->s_thing = nullptr;
}

// Runs on the main thread.
void thispatcherRun(Thispatcher *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_object *p = x->patcher;
    if (!p || !tessel::object::isLiveObject(p)) return;
    if (s == gensym("bgcolor")) s = gensym("locked_bgcolor");
    // The patcher's messages and attributes; anything else does nothing.
    if (!tessel::kernel::typedmessResolveQuietly(p, s)) return;
    // Each publication is a record whose first member is the outlet (the
    // patcher's methods read the outlet out of it), not the outlet itself.
    t_symbol *out = gensym("g_thispatcher_out"), *out2 = gensym("g_thispatcher_out2");
    out->s_thing = &x->windowOut;
    out2->s_thing = &x->pathOut;
    typedmess(p, s, int16_t(argc), argv);
    out->s_thing = nullptr;
    out2->s_thing = nullptr;
}

void thispatcherAnything(Thispatcher *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    bool later = s == gensym("replace") || s == gensym("patcher") || s == gensym("wclose") ||
                 (s == gensym("window") && boundQ()->s_thing != x);
    if (later) defer_low(x, M(thispatcherRun), s, int16_t(argc), argv);
    else defer_medium(x, M(thispatcherRun), s, int16_t(argc), argv);
}

void thispatcherSavewindow(Thispatcher *x, t_atom_long on) { x->saveWindow = on != 0 ? 1 : 0; }

void thispatcherSave(Thispatcher *x, t_binbuf *b) {
    if (!b) return;
    binbuf_vinsert(b, "ss", gensym("#N"), gensym("thispatcher"));
    if (x->saveWindow) {
        if (x->patcher && tessel::object::isLiveObject(x->patcher))
            object_method(x->patcher, gensym("savewindow"), b, boundQ());
        binbuf_vinsert(b, "ssl", boundQ(), gensym("savewindow"), t_atom_long(1));
    }
    binbuf_vinsert(b, "ss", boundQ(), gensym("end"));
}

void thispatcherEnd(Thispatcher *) { boundQ()->s_thing = nullptr; }

void thispatcherAssist(Thispatcher *, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistInlet) assistf(s, " Messages (write,dispose,etc.) to Send to Patcher");
    else assistf(s, index == 0 ? " Output From window info Messages" : " Pathname If patcher Is a File");
}

} // namespace

void thispatcher_initclass() {
    t_class *c = class_new("thispatcher", M(thispatcherNew), M(thispatcherFree), int32_t(sizeof(Thispatcher)),
                           nullptr, 0);
    useObexAt(c, offsetof(Thispatcher, obex));
    class_addmethod(c, M(thispatcherAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(thispatcherSavewindow), "savewindow", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(thispatcherSave), "save", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(thispatcherEnd), "end", 0);
    class_addmethod(c, M(thispatcherAssist), "assist", ATOMTYPE_CANT, 0);
    thispatcherClass = registerBoxClass(c);
}

} // namespace tessel::builtins
