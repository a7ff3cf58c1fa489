// "weftdummy": stands in for the optional video library under the symbols
// `weft` and `wft` until that library is loaded. The first message it gets
// loads the library through its class "wft.matrix"; from then on messages
// go to the library's own entry object.
#include "app/tessel_object.h"
#include "tessel/files/locatefile.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace {

struct WeftDummy {
    t_object ob;
    int32_t initialised;
};

t_class *dummyClass = nullptr;

t_object *boundWeft() { return static_cast<t_object *>(gensym("weft")->s_thing); }

void *dummyNew() {
    if (t_object *bound = boundWeft()) return bound;
    auto *x = static_cast<WeftDummy *>(object_alloc(dummyClass));
    if (x) x->initialised = 0;
    return x;
}

// Whether the library's plug-in file can be found: in the open containers,
// the current project or on the search path. Not found, messages are
// dropped without a word.
bool videoLibraryFileFound() {
    char name[MAX_PATH_CHARS] = "wft.matrix";
    t_pathid path = 0;
    t_fourcc type = 0;
    const t_fourcc plugin = ('t' << 24) | ('s' << 16) | ('6' << 8) | '4';
    return locatefile_extended(name, &path, &type, &plugin, 1) == 0;
}

void *dummyAnything(WeftDummy *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (x->initialised) {
        t_object *target = boundWeft();
        if (target && target != &x->ob) typedmess(target, s, int16_t(argc), argv);
        return nullptr;
    }
    if (!videoLibraryFileFound()) return nullptr;
    // Loading the library registers "wft.matrix" and binds `weft`.
    auto *probe = static_cast<t_object *>(object_new(gensym("box"), gensym("wft.matrix")));
    t_object *target = boundWeft();
    if (probe && target && target != &x->ob) {
        typedmess(target, s, int16_t(argc), argv);
        x->initialised = 1;
    } else {
        post("weftdummy: could not initialize Weft");
    }
    if (probe) object_free(probe);
    return nullptr;
}

} // namespace

namespace tessel::app {

void weftDummyInitClass() {
    if (dummyClass) return;
    t_class *c = class_new("weftdummy", reinterpret_cast<method>(dummyNew), nullptr, int32_t(sizeof(WeftDummy)),
                           nullptr, ATOMTYPE_CANT, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(dummyAnything), "anything", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), c);
    dummyClass = c;
}

void weftDummyBind() {
    if (!boundWeft() && dummyClass) gensym("weft")->s_thing = dummyNew();
    gensym("wft")->s_thing = boundWeft();
}

} // namespace tessel::app
