// Creation by class name: the registered class first, then its plug-in,
// then an older class declared under the class's file name, then a file of
// that name found with the class-file types, loaded as a plug-in or made an
// abstraction. The patcher being built ("#P") is the same after the call
// as before it.
//
// It is the catch-all of the object maker "#N"; the registered class is
// looked up with its case folded, a file becomes a numbered abstraction, and
// otherwise the box being made gets "No such object".
#include "files/object_byname_internal.h"

#include "files/fourcc.h"

#include <cstring>
#include <string_view>

#include "files/application_services.h"
#include "files/patcher_load_state.h"
#include "files/plugin_loading.h"
#include "kernel/dispatch.h"
#include "kernel/main_thread.h"
#include "kernel/symbol.h"
#include "object/liveness.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/loading.h"
#include "tessel/files/nametable.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/files/plugin.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::files;
using tessel::kernel::interned;

namespace {

t_fourcc presetType = 0;
t_pathid presetPath = 0;


bool outOfMemory() { return loadRanOutOfMemory(); }

t_symbol *boxNamespace() { return interned<"box">(); }

// Restores the binding of "#P" when the creation returns.
class PatcherBinding {
public:
    PatcherBinding() : saved_(interned<"#P">()->s_thing) {}
    ~PatcherBinding() {
        if (restore_) interned<"#P">()->s_thing = saved_;
    }
    void keep() { restore_ = false; }

private:
    void *saved_;
    bool restore_ = true;
};

// The registered class's object; found tells whether the class exists.
t_object *fromRegistered(t_symbol *name, int16_t argc, t_atom *argv, bool *found) {
    t_class *c = class_getifloaded_casefree(boxNamespace(), name);
    *found = c != nullptr;
    return c ? static_cast<t_object *>(object_new_typed(boxNamespace(), class_nameget(c), argc, argv)) : nullptr;
}

// Whether a package's plug-in list names the class: each file name is
// compared without its last suffix.
bool listsExternal(t_dictionary *record, t_symbol *classname) {
    t_object *lists = nullptr;
    if (dictionary_getdictionary(record, gensym("filelist"), &lists) != 0 || !lists) return false;
    t_atom_long n = 0;
    t_atom *files = nullptr;
    if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(lists), gensym("externals"), &n, &files) != 0) return false;
    std::string_view wanted = classname->s_name;
    for (t_atom_long i = 0; i < n; ++i) {
        if (atom_gettype(files + i) != ATOMTYPE_SYM) continue;
        std::string_view file = atom_getsym(files + i)->s_name;
        if (file.substr(0, file.rfind('.')) == wanted) return true;
    }
    return false;
}

// The first package, in the package dictionary's order, that holds a
// plug-in of the class's name.
t_symbol *packageHolding(t_symbol *classname) {
    t_dictionary *packages = packages_getdictionary();
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (!packages || dictionary_getkeys_ordered(packages, &n, &keys) != 0) return nullptr;
    t_symbol *holder = nullptr;
    for (t_atom_long i = 0; i < n && !holder; ++i) {
        t_object *record = nullptr;
        if (dictionary_getdictionary(packages, keys[i], &record) == 0 && record &&
            listsExternal(reinterpret_cast<t_dictionary *>(record), classname))
            holder = keys[i];
    }
    dictionary_freekeys(packages, n, keys);
    return holder;
}

void noSuchObject(t_symbol *classname) {
    auto *box = static_cast<t_object *>(gensym("#B")->s_thing);
    if (!tessel::object::isLiveObject(box)) box = nullptr;
    object_error(box, "%s: %s", classname->s_name, translatedText("No such object"));
    if (t_symbol *package = packageHolding(classname))
        object_bug(box, "%s: object is available in the %s package", classname->s_name, package->s_name);
}

void *receiverCatchAll(t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_object *made = newobj_create_byname(s, int16_t(argc), argv, nullptr);
    // The preset is for one creation, used or not.
    loader_setpath(0, 0);
    return made;
}

} // namespace

namespace tessel::files {

void installObjectByNameReceiver() {
    t_class *c = tessel::kernel::objectMakerClass();
    if (!c || class_messlist_lookup(c, gensym("anything"))) return;
    class_addmethod(c, reinterpret_cast<method>(receiverCatchAll), "anything", ATOMTYPE_GIMME, 0);
    tessel::kernel::objectMakerMessagesChanged();
}

} // namespace tessel::files

void loader_setpath(t_fourcc type, t_pathid path) {
    presetType = type;
    presetPath = path;
}

t_object *newobj_fromexternalfile(const char *filename, t_pathid path, t_symbol *classname, int16_t argc,
                                  t_atom *argv) {
    if (!filename || !classname) return nullptr;
    char name[512];
    std::strncpy(name, filename, sizeof name - 1);
    name[sizeof name - 1] = 0;
    if (load_external_dll(name, path, classname) != 0 || outOfMemory()) return nullptr;
    int16_t found = 0;
    if (t_object *x = newobj_ifclassloaded(&found, classname, argc, argv)) return x;
    if (found || std::strcmp(name, classname->s_name) == 0 || outOfMemory()) return nullptr;
    // A file that declares a class under its own name.
    char bare[512];
    std::strcpy(bare, name);
    if (char *dot = std::strrchr(bare, '.'); dot && std::strcmp(dot, ".tse64") == 0) *dot = 0;
    return newobj_ifclassloaded(&found, gensym(bare), argc, argv);
}

t_object *newobj_abstraction(const char *filename, t_pathid path, t_fourcc type, int16_t argc, t_atom *argv) {
    if (!filename || outOfMemory()) return nullptr;
    t_atom numbered[10];
    instanceArguments(argc, argv, numbered);
    return lowload_jpatcher_fromfile(filename, path, type, 10, numbered, 0);
}

t_object *newobj_create_byname(t_symbol *classname, int16_t argc, t_atom *argv, t_pathid *) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!classname || outOfMemory()) return nullptr;
    PatcherBinding patcherBinding;
    bool exists = false;
    if (t_object *x = fromRegistered(classname, argc, argv, &exists); x || exists) return x;
    if (classfile_load(classname) == 0 && !outOfMemory()) {
        if (t_object *x = fromRegistered(classname, argc, argv, &exists); x || exists) return x;
    }

    char filename[MAX_PATH_CHARS];
    bool registeredFile = nametab_filename(filename, classname) != 0;
    if (registeredFile) {
        t_object *receiver = tessel::kernel::objectMaker();
        if (!tessel::object::isLiveObject(receiver)) {
            post_bug("zgetfn (%s): corrupt object", filename);
            return nullptr;
        }
        t_symbol *older = gensym(filename);
        if (class_messlist_lookup(object_class(receiver), older)) {
            patcherBinding.keep();
            return static_cast<t_object *>(typedmess(receiver, older, argc, argv));
        }
    }

    t_pathid path = 0;
    t_fourcc type = 0;
    bool located = false;
    if (presetPath) {
        type = presetType;
        path = presetPath;
        loader_setpath(0, 0);
        located = true;
    } else {
        located = locateClassFile(filename, &path, &type) == 0;
    }
    t_object *made = nullptr;
    if (located) {
        if (!registeredFile && type == tessel::files::fourcc("ts64")) made = newobj_fromloadedclass(gensym(filename), argc, argv);
        if (!made) {
            if (type == tessel::files::fourcc("ts64")) {
                made = outOfMemory() ? nullptr : newobj_fromexternalfile(filename, path, classname, argc, argv);
            } else if (type == tessel::files::fourcc("TEXT")) {
                // A reference page of that name is no object.
                t_symbol *kind = nullptr;
                filekind_getname(filename, path, &kind);
                if (kind != gensym("reffile")) made = newobj_abstraction(filename, path, type, argc, argv);
            } else {
                made = newobj_abstraction(filename, path, type, argc, argv);
            }
        }
    }
    if (made) {
        if (object_classname(made) == gensym("jpatcher")) object_method(made, gensym("setclass"));
        return made;
    }
    noSuchObject(classname);
    return nullptr;
}
