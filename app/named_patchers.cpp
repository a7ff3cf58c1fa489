// Patchers opened under a name. A name bound by "openfile" reaches the
// patcher through the symbol until "closefile"; "openfilefront" records the
// patcher in a table instead and leaves the symbol free. Neither owns a
// patcher: `tessel` is attached to each one it opens, and a patcher freed
// behind its back (the user closed it) tells it, so the name is unbound or
// the table entry dropped before anything could reach the freed patcher.
#include "app/named_patchers.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/console_window.h"
#include "app/patcher_services.h"
#include "files/fourcc.h"
#include "files/patcher_model.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/files/loading.h"
#include "tessel/files/locatefile.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

using files::fourcc;

t_hashtab *openFront = nullptr; // made on first use, lives for the run

// The names "openfile" bound, each with its patcher (main thread only).
std::vector<std::pair<t_symbol *, t_object *>> openBindings;

constexpr size_t kNameBuffer = 2048;
constexpr size_t kMostTingedBoxes = 256;

bool isProjectType(t_fourcc type) {
    return type == fourcc("tPrj") || type == fourcc("tZip") || type == fourcc("tLsn") || type == fourcc("tPak");
}

bool boundToObject(t_symbol *name) { return name->s_thing != nullptr; }

// `tessel` hears of the patcher's freeing; an unregistered patcher is
// registered under a unique name first so that it can be attached to.
void attachTo(t_tessel *x, t_object *patcher) {
    t_symbol *ns = nullptr, *registered = nullptr;
    if (object_findregisteredbyptr(&ns, &registered, patcher) != KERNEL_ERR_NONE)
        object_register(gensym("nobox"), symbol_unique(), patcher);
    object_attach_byptr(x, patcher);
}

void forgetBinding(t_object *patcher) {
    std::erase_if(openBindings, [patcher](const auto &b) { return b.second == patcher; });
}

// A freed patcher no longer answers to a name "openfile" gave it.
void unbindFreed(t_object *patcher) {
    for (auto &[name, bound] : openBindings)
        if (bound == patcher && name->s_thing == patcher) name->s_thing = nullptr;
    forgetBinding(patcher);
}

t_object *boundPatcher(t_symbol *name) {
    auto *o = static_cast<t_object *>(name->s_thing);
    return o && object::isLiveObject(o) && files::isPatcherObject(o) ? o : nullptr;
}

void *deferredOpen(t_tessel *x, t_symbol *name, int16_t argc, t_atom *argv) {
    if (argc < 2) return nullptr;
    tessel_openfile(x, name, atom_getsym(argv), atom_getlong(argv + 1));
    return nullptr;
}

void tingeBoxes(t_atom_long argc, t_atom *argv, bool reveal) {
    if (!openFront || argc < 2 || atom_gettype(argv) != ATOMTYPE_SYM) return;
    t_object *patcher = openFrontPatcher(atom_getsym(argv));
    if (!patcher) return;
    std::vector<t_atom> boxes;
    for (t_atom_long i = 1; i < argc && boxes.size() < kMostTingedBoxes; ++i) {
        if (atom_gettype(argv + i) != ATOMTYPE_SYM) continue;
        if (t_object *box = patcherNamedBox(patcher, atom_getsym(argv + i))) {
            t_atom a;
            atom_setobj(&a, box);
            boxes.push_back(a);
        }
    }
    if (boxes.empty()) return;
    // The view that shows the first box's patcher: for "showtinge" one that
    // is opened, a window of its own for a patcher shown inside a box.
    t_object *view = revealObject(boxes[0].a_w.w_obj, reveal);
    if (!view || !object::isLiveObject(view)) return;
    object_method(view, gensym("tinge"), reinterpret_cast<void *>(t_atom_long(boxes.size())), boxes.data(),
                  nullptr, reinterpret_cast<void *>(t_atom_long(1)), reinterpret_cast<void *>(t_atom_long(1)),
                  nullptr);
}

} // namespace

t_object *openFrontPatcher(t_symbol *name) {
    t_object *p = nullptr;
    if (!openFront || !name || hashtab_lookup(openFront, name, &p) != KERNEL_ERR_NONE) return nullptr;
    return p;
}

void *tessel_openfile(t_tessel *x, t_symbol *name, t_symbol *file, t_atom_long path) {
    if (!name || !file) return nullptr;
    // The empty symbol stands for "no name" wherever atoms are read: bound,
    // every missing name would reach the patcher.
    if (!name->s_name[0]) {
        error("openfile: a name is needed");
        return nullptr;
    }
    if (!systhread_ismainthread()) {
        t_atom args[2];
        atom_setsym(args, file);
        atom_setlong(args + 1, path);
        defer_low(x, reinterpret_cast<method>(deferredOpen), name, 2, args);
        return nullptr;
    }
    TESSEL_ASSERT_MAIN_THREAD();
    if (boundToObject(name)) {
        error("openfile: %s: symbol in use", name->s_name);
        return nullptr;
    }
    char buffer[kNameBuffer] = {};
    std::strncpy(buffer, file->s_name, kNameBuffer - 1);
    // A number beyond the range of folder identifiers names no folder; cut
    // to that range it would name some other one.
    if (path < INT16_MIN || path > INT16_MAX) {
        error("openfile: %s: file not found", file->s_name);
        return nullptr;
    }
    t_pathid where = t_pathid(path);
    t_fourcc type = 0;
    if (where == 0) {
        const t_fourcc types[] = {fourcc("tsxb"), fourcc("TEXT"), fourcc("JSON"), fourcc("tPrj"),
                                  fourcc("tZip"), fourcc("tLsn"), fourcc("tPak")};
        if (locatefile_extended(buffer, &where, &type, types, 7) != 0) {
            error("openfile: %s: file not found", file->s_name);
            return nullptr;
        }
        if (isProjectType(type)) {
            openfile_bytype(buffer, where);
            return nullptr;
        }
    }
    // Placeholders "#0" to "#9" stand for themselves, so the patcher's
    // arguments stay as they are written.
    t_atom placeholders[10];
    crosshatch(placeholders);
    int16_t out = 0;
    t_object *patcher = fileload_extended(buffer, where, type, 10, placeholders, &out);
    if (!patcher) return nullptr;
    if (method front = zgetfn(patcher, gensym("front"))) front(patcher);
    name->s_thing = reinterpret_cast<t_object *>(patcher);
    attachTo(x, patcher);
    openBindings.emplace_back(name, patcher);
    return nullptr;
}

void *tessel_openfilefront(t_tessel *x, t_symbol *name, t_symbol *file, t_atom_long path) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!name || !file) return nullptr;
    if (!name->s_name[0]) return tessel_openfile(x, name, file, path); // refused there
    if (t_object *open = openFrontPatcher(name)) {
        object_method(open, gensym("vis"));
        return nullptr;
    }
    if (!openFront) openFront = hashtab_new(0);
    // A name bound already stays as it is: "openfile" refuses it, and the
    // object it names was not opened here.
    bool taken = boundToObject(name);
    tessel_openfile(x, name, file, path);
    t_object *patcher = taken ? nullptr : boundPatcher(name);
    if (!patcher) return nullptr;
    hashtab_store(openFront, name, patcher);
    object_addattr_parse(patcher, "openfrontname", gensym("symbol"), ATTR_FLAG_USER_NO_SET | ATTR_FLAG_USER_NO_GET,
                         "");
    object_attr_setsym(patcher, gensym("openfrontname"), name);
    // "openfile" attached `tessel` already; the table takes over from the
    // name's binding.
    forgetBinding(patcher);
    name->s_thing = nullptr;
    return nullptr;
}

t_max_err tessel_notify(t_tessel *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    if (msg != gensym("free") || !sender) return KERNEL_ERR_NONE;
    unbindFreed(static_cast<t_object *>(sender));
    if (!openFront) return KERNEL_ERR_NONE;
    t_symbol *name = object_attr_getsym(sender, gensym("openfrontname"));
    t_object *recorded = openFrontPatcher(name);
    if (!recorded || recorded != sender) return KERNEL_ERR_NONE;
    hashtab_chuckkey(openFront, name);
    object_detach_byptr(x, recorded);
    return KERNEL_ERR_NONE;
}

void *tessel_tinge(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    tingeBoxes(argc, argv, false);
    return nullptr;
}
void *tessel_showtinge(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    tingeBoxes(argc, argv, true);
    return nullptr;
}

void *tessel_closefile(t_tessel *, t_symbol *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_object *patcher = name ? boundPatcher(name) : nullptr;
    if (!patcher) {
        error("closefile: no patcher associated with %s", name ? name->s_name : "");
        return nullptr;
    }
    object_method(patcher, gensym("clean"));
    name->s_thing = nullptr;
    forgetBinding(patcher);
    object_free(patcher);
    return nullptr;
}

void *tessel_exportimage(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1) {
        error("exportimage: missing arguments\n");
        return nullptr;
    }
    t_symbol *name = atom_getsym(argv);
    t_object *patcher = boundPatcher(name);
    if (!patcher) {
        error("exportimage: no patcher associated with %s", name->s_name);
        return nullptr;
    }
    t_object *view = patcherFirstView(patcher);
    if (!view || !object::isLiveObject(view)) {
        error("exportimage: no patcherview for patcher");
        return nullptr;
    }
    t_atom_long i = 1;
    t_symbol *file = nullptr;
    t_atom_long dpi = 0;
    if (i < argc && atom_gettype(argv + i) == ATOMTYPE_SYM) file = atom_getsym(argv + i++);
    if (i < argc && atom_gettype(argv + i) == ATOMTYPE_LONG) dpi = atom_getlong(argv + i++);
    t_rect rect = {0, 0, 0, 0};
    if (argc - i >= 4) {
        rect.x = atom_getfloat(argv + i);
        rect.y = atom_getfloat(argv + i + 1);
        rect.width = atom_getfloat(argv + i + 2);
        rect.height = atom_getfloat(argv + i + 3);
    }
    if (dpi <= 0) dpi = object_attr_getlong(gensym("tessel")->s_thing, gensym("export_dpi"));
    // The view writes the picture (a zero rectangle: the whole content);
    // without a file name it asks for one.
    object_method(view, gensym("exportimage"), file, reinterpret_cast<void *>(dpi), &rect);
    return nullptr;
}

} // namespace tessel::app
