// The embedded patcher box ("bpatcher"): a rectangle of its parent that
// shows a patcher, loaded by name from a patcher file like an abstraction
// (with the box's arguments) or kept inside the box itself and saved with
// the parent ("embed"). The box's object is its patcher, whose inlets and
// outlets are the box's; the parent's cords of the box are carried over
// whenever the patcher is replaced or read again. The box hosts the
// patcher's views through its view-hosting record. Without a patcher the
// box is its own object, marked failed, so saved cords still attach to it.
// Main thread only: the load counter, "#P", "#B", "#BP" and the
// bpatcher-loading flag are process-wide.
//
// A patcher read by name gets ten arguments (the load number and the first
// nine of "args"); a name found only in an older form reads a ".tesselpat"
// beside it. The carried cords are taken as dictionaries, removed and made
// again; without a patcher saved cords attach to appended points. While it
// loads, a patcher saved open gets no window of its own
// (bpatcherLoadBegin/End in the patcher layer).
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "box/box_geometry.h"
#include "box/box_internal.h"
#include "files/patcher_load_state.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "patcher/drag_record.h"
#include "patcher/patcher_internal.h"
#include "patcher/upper_services.h"
#include "tessel/app/translation.h"
#include "tessel/box/jboxview.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/loading.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

using tessel::object::isLiveObject;
using tessel::patcher::asPatcher;

namespace tessel::box {

namespace {

constexpr int32_t kMaxArgs = 256;
// The longest patcher name a box looks up.
constexpr size_t kMaxNameChars = 2047;
// A box without border that grows both ways.
constexpr int32_t kBpatcherNewFlags = JBOX_NOBORDER | JBOX_GROWBOTH;

struct Bpatcher {
    t_jbox box;
    t_symbol *name;      // the patcher file's name; "<none>" when none
    t_object *patcher;   // the patcher shown, or null
    int32_t argc;
    t_atom args[kMaxArgs];
    t_object *savedBinding; // what "#BP" held before this box's legacy load
    uint8_t notifyReady;    // 0 while the constructor applies the box dictionary
    t_jrgba bgcolor;
    int16_t fromFile;       // 1 loaded from a file, 0 embedded or empty
    t_pathid path;          // the patcher file's folder
    uint8_t embed;
    uint8_t hasPatcher;
    t_fourcc fileType;
    t_object *outerPatcher; // the loaded patcher when "extract" shows one inside it
    uint8_t extract;
};

t_class *bpatcherClass = nullptr;

t_symbol *noneName() {
    static t_symbol *const s = gensym("<none>");
    return s;
}

bool isNamed(t_symbol *s) { return s && *s->s_name && s != noneName(); }

Bpatcher *asBpatcher(void *x) {
    return x && isLiveObject(x) && object_class(x) == bpatcherClass ? static_cast<Bpatcher *>(x) : nullptr;
}

t_jpatcher *parentOf(Bpatcher *x) { return asPatcher(x->box.b_patcher); }

bool patcherDirty(Bpatcher *x) { return x->patcher && jpatcher_get_dirty(x->patcher) != 0; }

// A symbol bound for the length of a scope.
struct Binding {
    t_symbol *sym;
    void *previous;
    Binding(const char *name, void *value) : sym(gensym(name)), previous(sym->s_thing) { sym->s_thing = value; }
    ~Binding() { sym->s_thing = previous; }
    Binding(const Binding &) = delete;
    Binding &operator=(const Binding &) = delete;
};

// While a bpatcher loads, a patcher saved as open gets no window of its own.
struct BpatcherLoading {
    BpatcherLoading() { tessel::patcher::bpatcherLoadBegin(); }
    ~BpatcherLoading() { tessel::patcher::bpatcherLoadEnd(); }
    BpatcherLoading(const BpatcherLoading &) = delete;
    BpatcherLoading &operator=(const BpatcherLoading &) = delete;
};

// The ten arguments a loaded patcher sees: the next load number, then the
// first nine of "args", the rest 0. One atom of no type is no arguments.
void loadArguments(Bpatcher *x, t_atom *out) {
    int16_t n = int16_t(std::clamp<int32_t>(x->argc, 0, kMaxArgs));
    if (n == 1 && x->args[0].a_type == ATOMTYPE_NOTHING) n = 0;
    tessel::files::instanceArguments(n, x->args, out);
}

const t_fourcc kPatcherTypes[] = {
    t_fourcc('J') << 24 | t_fourcc('S') << 16 | t_fourcc('O') << 8 | 'N',
    t_fourcc('t') << 24 | t_fourcc('s') << 16 | t_fourcc('x') << 8 | 'b',
    t_fourcc('T') << 24 | t_fourcc('E') << 16 | t_fourcc('X') << 8 | 'T',
    t_fourcc('K') << 24 | t_fourcc('y') << 16 | t_fourcc('t') << 8 | 'X',
    t_fourcc('t') << 24 | t_fourcc('P') << 16 | t_fourcc('r') << 8 | 'j',
    t_fourcc('t') << 24 | t_fourcc('Z') << 16 | t_fourcc('i') << 8 | 'p',
    t_fourcc('t') << 24 | t_fourcc('L') << 16 | t_fourcc('s') << 8 | 'n',
    t_fourcc('t') << 24 | t_fourcc('P') << 16 | t_fourcc('a') << 8 | 'k',
};
constexpr t_fourcc kJsonType = t_fourcc('J') << 24 | t_fourcc('S') << 16 | t_fourcc('O') << 8 | 'N';
constexpr t_fourcc kDeviceType = t_fourcc('a') << 24 | t_fourcc('t') << 16 | t_fourcc('s') << 8 | 'd';
constexpr int16_t kPatcherTypeCount = int16_t(std::size(kPatcherTypes));

// Container of the loading patcher, then the project, then the search path.
bool locate(char *name, t_pathid *path, t_fourcc *type) {
    return locatefile_extended(name, path, type, kPatcherTypes, kPatcherTypeCount) == 0;
}

// ---- the parent's cords of the box ----

// The dictionaries of the cords that reach the box; the cords themselves
// are removed, to be made again on whatever the box holds next.
struct SavedCords {
    t_atom_long count = 0;
    t_atom *dicts = nullptr;
    ~SavedCords() {
        for (t_atom_long i = 0; dicts && i < count; ++i)
            if (dicts[i].a_type == ATOMTYPE_OBJ && dicts[i].a_w.w_obj) object_free(dicts[i].a_w.w_obj);
        sysmem_freeptr(dicts);
    }
};

void takeCords(Bpatcher *x, SavedCords &saved) {
    t_jpatcher *p = parentOf(x);
    if (!p || !p->lines) return;
    t_atom boxAtom;
    atom_setobj(&boxAtom, &x->box.b_ob);
    t_atom_long n = 0;
    t_atom *cords = nullptr;
    jpatcher_linestouching(&p->ob, 1, &boxAtom, &n, &cords);
    if (n > 0 && cords && jpatcher_lines_todictionaries(&p->ob, n, cords, &saved.dicts) == KERNEL_ERR_NONE) {
        saved.count = n;
        for (t_atom_long i = 0; i < n; ++i) {
            auto *cord = static_cast<t_object *>(atom_getobj(cords + i));
            if (!cord || !isLiveObject(cord)) continue;
            linklist_chuckobject(p->lines, cord);
            object_free(cord);
        }
    }
    sysmem_freeptr(cords);
}

void restoreCords(Bpatcher *x, SavedCords &saved) {
    t_jpatcher *p = parentOf(x);
    if (!p || saved.count <= 0 || !saved.dicts) return;
    object_method(&p->ob, gensym("restorelines"), reinterpret_cast<void *>(intptr_t(saved.count)), saved.dicts);
}

// ---- installing a patcher ----

void freeHeld(Bpatcher *x) {
    t_object *old = x->outerPatcher ? x->outerPatcher : x->patcher;
    if (x->patcher && isLiveObject(x->patcher)) object_detach_byptr(x, x->patcher);
    x->patcher = nullptr;
    x->outerPatcher = nullptr;
    x->box.b_object = nullptr;
    if (old && isLiveObject(old)) object_free(old);
}

// The patcher of the first embedded "bpatcher" box inside the loaded one,
// taken away from that box; the box takes its size.
t_object *extractInner(Bpatcher *x, t_object *loaded) {
    t_jpatcher *lp = asPatcher(loaded);
    if (!lp) return nullptr;
    for (t_object *b : tessel::patcher::boxesOf(lp)) {
        Bpatcher *inner = asBpatcher(b);
        if (!inner || !inner->embed || !inner->patcher) continue;
        t_object *found = inner->patcher;
        object_detach_byptr(inner, found);
        inner->patcher = nullptr;
        inner->box.b_object = nullptr;
        inner->hasPatcher = 0;
        inner->box.b_containerstate = 1;
        if (t_jpatcher *fp = asPatcher(found)) fp->box = nullptr;
        const t_rect &r = x->box.b_patching_rect;
        jbox_rectchanged(&x->box.b_ob, gensym("patching_rect"), r.x, r.y, inner->box.b_patching_rect.width,
                         inner->box.b_patching_rect.height);
        if (inner->box.b_presentation) {
            const t_rect &s = x->box.b_presentation_rect;
            jbox_rectchanged(&x->box.b_ob, gensym("presentation_rect"), s.x, s.y,
                             inner->box.b_presentation_rect.width, inner->box.b_presentation_rect.height);
        }
        return found;
    }
    return nullptr;
}

void setPatcher(Bpatcher *x, t_object *o) {
    if (o && o == x->patcher) return;
    t_jbox *b = &x->box;
    SavedCords cords;
    if (o && asPatcher(o)) {
        takeCords(x, cords);
        if (x->patcher) {
            tellPatcher(b, gensym("freecontainedview"));
            freeHeld(x);
        }
        t_object *shown = o;
        if (x->extract)
            if (t_object *inner = extractInner(x, o)) {
                shown = inner;
                x->outerPatcher = o;
            }
        x->patcher = shown;
        b->b_object = shown;
        b->b_containerstate = 0;
        x->hasPatcher = 1;
        object_attach_byptr(x, shown);
        if (method imbed = zgetfn(shown, gensym("imbed"))) reinterpret_cast<void *(*)(t_object *, t_object *)>(imbed)(shown, &b->b_ob);
        // The patcher's "name" attribute is read-only: its "setname" names it.
        if (x->embed) object_method(shown, gensym("setname"), gensym("bpatcher"));
        tellPatcher(b, gensym("rebuildcontainedview"));
        x->fromFile = x->embed ? 0 : 1;
        if (!x->embed) object_method(shown, gensym("setclass"));
        if (isNamed(x->name))
            object_method(shown, gensym("filename"), x->name, reinterpret_cast<void *>(intptr_t(x->embed ? 0 : x->path)),
                          nullptr);
        updateContainer(b);
        restoreCords(x, cords);
        return;
    }
    if (x->patcher) {
        takeCords(x, cords);
        tellPatcher(b, gensym("freecontainedview"));
        freeHeld(x);
    }
    b->b_object = nullptr;
    b->b_containerstate = 1;
    x->hasPatcher = 0;
    x->fromFile = 0;
    if (o) error("%s", str_tr("what was loaded is not a patcher!"));
    updateContainer(b);
    restoreCords(x, cords);
}

// ---- loading ----

void postLoadError(const char *name) { error(str_tr("bpatcher: error loading patcher %s"), name); }

// The name of a file that is not in the current form, with ".tesselpat":
// such a file beside it is read instead.
bool currentFormBeside(const char *name, t_pathid path, char *out, size_t size) {
    std::string base(name);
    if (size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    base += ".tesselpat";
    if (base.size() >= size) return false;
    t_fourcc type = 0;
    if (path_getfiletype(base.c_str(), path, &type) != 0) return false;
    std::memcpy(out, base.c_str(), base.size() + 1);
    return true;
}

void loadByName(Bpatcher *x, t_symbol *name, bool recordUndo) {
    TESSEL_ASSERT_MAIN_THREAD();
    (void)recordUndo; // the editing controller does not undo yet
    t_jbox *b = &x->box;
    if (x->patcher) tellPatcher(b, gensym("freecontainedview"));
    if (!isNamed(name)) {
        x->name = noneName();
        setPatcher(x, nullptr);
        return;
    }
    char file[kMaxNameChars + 1];
    std::snprintf(file, sizeof file, "%s", name->s_name);
    path_nfcnormalize(file);
    t_pathid path = 0;
    t_fourcc type = 0;
    if (!locate(file, &path, &type)) {
        fileformat_stripsuffix(file, kPatcherTypes, kPatcherTypeCount);
        if (!locate(file, &path, &type)) {
            postLoadError(name->s_name);
            setPatcher(x, nullptr);
            return;
        }
    }
    if (type != kJsonType && type != kDeviceType) {
        char current[kMaxNameChars + 1];
        if (currentFormBeside(file, path, current, sizeof current)) {
            std::memcpy(file, current, std::strlen(current) + 1);
            type = kJsonType;
        }
    }
    t_atom args[10];
    loadArguments(x, args);
    t_object *made = nullptr;
    {
        Binding parent("#P", b->b_patcher);
        Binding box("#B", b);
        BpatcherLoading loading;
        made = lowload_jpatcher_fromfile(file, path, type, 10, args, 0);
    }
    if (!made) postLoadError(name->s_name);
    x->name = gensym(file);
    x->path = path;
    x->fileType = type;
    setPatcher(x, made);
    t_jpatcher *parent = parentOf(x);
    if (made && parent && t_pathid(parent->vol) != path) {
        char again[kMaxNameChars + 1];
        std::snprintf(again, sizeof again, "%s", file);
        t_pathid p2 = 0;
        t_fourcc t2 = 0;
        if (!locate(again, &p2, &t2)) object_warn(nullptr, str_tr("%s: patcher is not in the search path"), file);
    }
}

void loadEmbedded(Bpatcher *x, t_dictionary *d) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_jbox *b = &x->box;
    t_dictionary *pd = d;
    t_object *inner = nullptr;
    if (d && dictionary_entryisdictionary(d, gensym("patcher")) &&
        dictionary_getdictionary(d, gensym("patcher"), &inner) == KERNEL_ERR_NONE && inner)
        pd = reinterpret_cast<t_dictionary *>(inner);
    bool made = false;
    if (!pd) {
        pd = dictionary_new();
        made = true;
    }
    t_object *patcher = nullptr;
    if (pd) {
        t_atom args[10];
        loadArguments(x, args);
        dictionary_deleteentry(pd, gensym("arguments"));
        dictionary_appendatoms(pd, gensym("arguments"), 10, args);
        dictionary_appendobject_flags(pd, gensym("###box###"), &b->b_ob, COLLFLAG_REF);
        t_atom a;
        atom_setobj(&a, pd);
        Binding parent("#P", b->b_patcher);
        Binding box("#B", b);
        BpatcherLoading loading;
        patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
        dictionary_deleteentry(pd, gensym("arguments"));
        dictionary_deleteentry(pd, gensym("###box###"));
        if (made) object_free(pd);
    }
    setPatcher(x, patcher && isLiveObject(patcher) ? patcher : nullptr);
}

// ---- attributes ----

t_max_err setEmbed(Bpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    const uint8_t on = ac > 0 && av && atom_getlong(av) ? 1 : 0;
    if (on == x->embed) return KERNEL_ERR_NONE;
    x->embed = on;
    t_jbox *b = &x->box;
    object_attr_setdisabled(&b->b_ob, gensym("name"), on);
    // While the constructor reads the dictionary the flag is only stored:
    // the dictionary's own "patcher" decides what the box holds.
    if (!x->notifyReady) return KERNEL_ERR_NONE;
    if (on) {
        if (!x->patcher) loadEmbedded(x, nullptr);
        x->fromFile = 0;
        if (x->patcher) {
            object_method(x->patcher, gensym("clearclass"));
            if (t_jpatcher *p = asPatcher(x->patcher)) p->vol = 0;
        }
    } else {
        // What the box was read with no longer stands for its contents.
        if (t_dictionary *kept = keptKeys(b)) dictionary_deleteentry(kept, gensym("patcher"));
        loadByName(x, x->name, true);
    }
    return KERNEL_ERR_NONE;
}

t_max_err getPatcherdictionary(Bpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom *a = getterAtoms(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    t_dictionary *d = dictionary_new();
    if (d && x->patcher) object_method(x->patcher, gensym("appendtodictionary"), d);
    atom_setobj(a, d);
    return KERNEL_ERR_NONE;
}

t_max_err setPatcherdictionary(Bpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av || av[0].a_type != ATOMTYPE_OBJ || !av[0].a_w.w_obj ||
        object_classname(av[0].a_w.w_obj) != gensym("dictionary"))
        return KERNEL_ERR_GENERIC;
    loadEmbedded(x, reinterpret_cast<t_dictionary *>(av[0].a_w.w_obj));
    return KERNEL_ERR_NONE;
}

// ---- the class ----

// The second word of an older box text ("bpatcher name ..."), or null.
t_symbol *legacyName(t_dictionary *d) {
    t_symbol *text = nullptr;
    if (!d || dictionary_getsym(d, gensym("boxtext"), &text) != KERNEL_ERR_NONE || !text) return nullptr;
    const char *s = std::strchr(text->s_name, ' ');
    if (!s) return nullptr;
    while (*s == ' ') ++s;
    const char *end = s;
    while (*end && *end != ' ') ++end;
    if (end == s) return nullptr;
    return gensym(std::string(s, size_t(end - s)).c_str());
}

void *bpatcherNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_dictionary *d = object_dictionaryarg(argc, argv);
    t_object *parent = nullptr;
    if (!d || dictionary_getobject(d, gensym("#P"), &parent) != KERNEL_ERR_NONE || !asPatcher(parent)) return nullptr;
    auto *x = static_cast<Bpatcher *>(object_alloc(bpatcherClass));
    if (!x) return nullptr;
    x->name = noneName();
    x->path = t_pathid(asPatcher(parent)->vol);
    t_symbol *legacy = legacyName(d);
    if (jbox_new(&x->box, kBpatcherNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    t_jbox *b = &x->box;
    b->b_containerstate = 1;
    b->b_useimagebuffer = 0;
    // The view-hosting record first, so that the dictionary's view-host
    // values find their attributes.
    jbox_candisplayview(&b->b_ob);
    t_atom_long extract = 0;
    dictionary_getlong(d, gensym("extract"), &extract);
    x->extract = extract ? 1 : 0;
    attr_dictionary_process(x, d);
    if (!isNamed(x->name) && legacy) x->name = legacy;
    x->notifyReady = 1;
    if (dictionary_entryisdictionary(d, gensym("patcher"))) loadEmbedded(x, d);
    else if (isNamed(x->name)) loadByName(x, x->name, false);
    jbox_ready(b);
    if (x->embed) {
        t_symbol *sBP = gensym("#BP");
        x->savedBinding = static_cast<t_object *>(sBP->s_thing);
        sBP->s_thing = x;
        x->fromFile = 0;
    }
    return x;
}

void bpatcherFree(Bpatcher *x) {
    t_jbox *b = &x->box;
    if (x->patcher) tellPatcher(b, gensym("freecontainedview"));
    freeHeld(x);
    if (gensym("#BP")->s_thing == x) gensym("#BP")->s_thing = x->savedBinding;
    jbox_free(b);
}

t_max_err bpatcherNotify(Bpatcher *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    if (!x->notifyReady) return KERNEL_ERR_NONE;
    static t_symbol *const sModified = gensym("attr_modified");
    if (msg == sModified && data) {
        auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
        if (sender == x) {
            if (name == gensym("name")) {
                loadByName(x, x->name, x->embed || patcherDirty(x));
            } else if (name == gensym("args")) {
                if (!x->embed && !patcherDirty(x)) loadByName(x, x->name, false);
                else object_error_obtrusive(&x->box.b_ob, "%s", str_tr("args will be updated when patcher is reloaded"));
            } else if (name == gensym("viewvisibility")) {
                return KERNEL_ERR_NONE;
            } else if (name == gensym("bgcolor")) {
                object_attr_touch(x, gensym("bgmode"));
            }
        } else if (sender == x->patcher && name == gensym("dirty")) {
            const int32_t dirty = patcherDirty(x) ? 1 : 0;
            object_attr_setdisabled(x, gensym("args"), dirty);
            object_attr_setdisabled(x, gensym("name"), dirty || x->embed);
            return KERNEL_ERR_NONE;
        }
    }
    if (sender != x) return KERNEL_ERR_NONE;
    return jbox_notify(&x->box, s, msg, sender, data);
}

// ---- messages ----

void *replaceMethod(Bpatcher *x, t_symbol *name) {
    loadByName(x, name, true);
    return nullptr;
}

void *pupdateMethod(Bpatcher *x) {
    if (x->embed) return nullptr;
    t_atom args[10];
    loadArguments(x, args);
    t_object *made = nullptr;
    if (isNamed(x->name)) {
        Binding parent("#P", x->box.b_patcher);
        Binding box("#B", &x->box);
        BpatcherLoading loading;
        made = lowload_jpatcher_fromfile(x->name->s_name, x->path, x->fileType, 10, args, 0);
        if (!made) postLoadError(x->name->s_name);
    }
    setPatcher(x, made);
    return nullptr;
}

void *setpatcherMethod(Bpatcher *x, t_object *o) {
    setPatcher(x, o);
    return nullptr;
}

void *jsaveMethod(Bpatcher *x, t_dictionary *d) {
    if (d && x->embed && x->patcher) object_method(x->patcher, gensym("appendtodictionary"), d);
    return nullptr;
}

// "transform_topatcher": the box that takes this one's place as an object
// box, a subpatcher holding the embedded patcher's contents, or an
// abstraction of the file's name.
void *transformToPatcherMethod(Bpatcher *x, t_symbol *, t_dictionary **out) {
    if (!out) return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    if (!x->patcher) {
        dictionary_appendsym(d, gensym("tesselclass"), gensym("patcher"));
    } else if (!x->fromFile) {
        dictionary_appendsym(d, gensym("tesselclass"), gensym("newobj"));
        dictionary_appendsym(d, gensym("text"), gensym("patcher"));
        object_method(x->patcher, gensym("appendtodictionary"), d);
    } else {
        // The name goes in as one text, whatever characters it holds.
        dictionary_appendsym(d, gensym("tesselclass"), gensym("newobj"));
        dictionary_appendsym(d, gensym("text"), x->name);
    }
    *out = d;
    return nullptr;
}

// The older patcher form: the rectangle, the offset, the name, the flags
// (bit 0 border, 1 embed, 2 no scroll bars), then the arguments.
void *stdargsMethod(Bpatcher *, t_dictionary *d, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!d || argc < 6 || !argv) return nullptr;
    t_atom rect[4];
    for (int i = 0; i < 4; ++i) atom_setlong(rect + i, atom_getlong(argv + i));
    dictionary_appendatoms(d, gensym("patching_rect"), 4, rect);
    dictionary_appendatoms(d, gensym("offset"), 2, argv + 4);
    t_atom_long at = 6;
    if (at < argc && argv[at].a_type == ATOMTYPE_SYM) dictionary_appendsym(d, gensym("name"), argv[at++].a_w.w_sym);
    if (at < argc && argv[at].a_type == ATOMTYPE_LONG) {
        const t_atom_long flags = argv[at++].a_w.w_long;
        dictionary_appendlong(d, gensym("border"), flags & 1);
        dictionary_appendlong(d, gensym("embed"), (flags >> 1) & 1);
        dictionary_appendlong(d, gensym("noscroll"), (flags >> 2) & 1);
    }
    if (at < argc) dictionary_appendatoms(d, gensym("args"), argc - at, argv + at);
    return nullptr;
}

void *popMethod(Bpatcher *x, t_atom_long) {
    setPatcher(x, static_cast<t_object *>(gensym("g_tessel_newest")->s_thing));
    gensym("#BP")->s_thing = x->savedBinding;
    return nullptr;
}

void *pnameMethod(Bpatcher *x) {
    return const_cast<char *>(isNamed(x->name) ? x->name->s_name : "bpatcher");
}

void *acceptsdragUnlockedMethod(Bpatcher *x, tessel::patcher::DragRecord *d, t_object *) {
    if (!d) return nullptr;
    if (!tessel::patcher::dragMatchRole(d, gensym("patcher"), 0) &&
        !tessel::patcher::dragMatchRole(d, gensym("helpfile"), 0))
        return nullptr;
    if (d->collecting) tessel::patcher::dragSetCollectedRole(d, gensym("drag_replace"));
    else tessel::patcher::dragAddAction(d, {&x->box.b_ob, gensym("drag_replace"), str_tr("Set Patcher"), nullptr});
    return reinterpret_cast<void *>(intptr_t(1));
}

void *dragtargetMethod(Bpatcher *x, t_atom_long flag) {
    return flag && x->patcher ? x->patcher : static_cast<void *>(&x->box.b_ob);
}

// The dragged file becomes the box's patcher as one undoable step.
void *dragReplaceMethod(Bpatcher *x, tessel::patcher::DragRecord *d, t_atom_long index) {
    if (!d) return nullptr;
    t_symbol *name = tessel::patcher::dragItemName(d, size_t(std::max<t_atom_long>(index, 0)));
    if (!isNamed(name)) return nullptr;
    t_object *controller = jpatcher_get_controller(x->box.b_patcher);
    if (controller) object_method(controller, gensym("begintransaction"), "dragpatcher");
    object_attr_setsym(x, gensym("name"), name);
    if (controller) object_method(controller, gensym("endtransaction"));
    return nullptr;
}

void *updatepathMethod(Bpatcher *x) {
    if (!x->fromFile || !isNamed(x->name)) return nullptr;
    if (t_pathid moved = updatepath_pathhaschanged(x->name->s_name, x->path)) x->path = moved;
    return nullptr;
}

t_max_err getfilesqueryMethod(Bpatcher *, t_atom_long *ac, t_atom **av) {
    t_atom *a = getterAtoms(ac, av, 2);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setsym(a, gensym("bpatchers"));
    atom_setsym(a + 1, gensym("replace"));
    return KERNEL_ERR_NONE;
}

void openNewView(t_object *patcher) {
    if (t_object *view = jpatcher_makeview(patcher, nullptr)) object_method(view, gensym("vis"));
}

void *editobjectMethod(Bpatcher *x) {
    if (x->patcher) openNewView(x->patcher);
    return nullptr;
}

// The box's two context-menu entries: asked with index 0 it gives their
// labels (none without a patcher), then runs the one chosen: the original
// file opened (or, for a patcher kept in the box, a new patcher with its
// contents), or a new view of the patcher.
void *contextmenuMethod(Bpatcher *x, t_atom_long *index, t_symbol **items) {
    if (!index || !x->patcher) return nullptr;
    const bool fileBox = x->fromFile && !x->embed;
    const char *what = x->embed || !isNamed(x->name) ? str_tr("Embedded Patcher") : x->name->s_name;
    if (*index == 0) {
        if (!items) return nullptr;
        char text[kMaxNameChars + 64];
        if (fileBox) std::snprintf(text, sizeof text, str_tr("Open Original %s"), x->name->s_name);
        else std::snprintf(text, sizeof text, str_tr("New Patcher With Contents of %s"), what);
        items[0] = gensym(text);
        std::snprintf(text, sizeof text, str_tr("New View of %s"), what);
        items[1] = gensym(text);
        *index = 2;
        return nullptr;
    }
    if (*index == 1 && fileBox) {
        if (t_object *opened = fileload(x->name->s_name, x->path)) object_method(opened, gensym("vis"));
    } else if (*index == 1) {
        t_object *fresh = jpatcher_new_untitled();
        t_dictionary *d = dictionary_new();
        if (fresh && d && jpatcher_appendtodictionary(x->patcher, d) == KERNEL_ERR_NONE) jpatcher_fromdictionary(fresh, d);
        if (d) object_free(d);
    } else if (*index == 2) {
        openNewView(x->patcher);
    }
    return nullptr;
}

void *yes(Bpatcher *) { return reinterpret_cast<void *>(intptr_t(1)); }

void *getboxviewMethod(Bpatcher *x) {
    if (!x->patcher) return nullptr;
    t_atom a[2];
    atom_setobj(a, x->patcher);
    atom_setsym(a + 1, gensym(""));
    return object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a);
}

void *getmenuclassnameMethod(Bpatcher *, t_object *o, t_symbol **out) {
    if (out) *out = o && isLiveObject(o) ? object_classname(o) : gensym("");
    return nullptr;
}

// A double-click on a box inside the hosted patcher is that box's; on its
// background it opens the patcher in a window of its own.
void *mousedoubleclickMethod(Bpatcher *x, t_object *view, t_pt pt, long) {
    if (!x->patcher) return nullptr;
    t_object *inner = jboxview_getforview(&x->box.b_ob, view);
    if (!inner) return nullptr;
    double offset[2] = {0, 0};
    object_attr_getdouble_array(x, gensym("offset"), 2, offset);
    t_pt at{pt.x - offset[0], pt.y - offset[1]};
    t_atom_long code = 0, part = 0;
    t_object *hit = nullptr;
    jpatcher_hittest(x->patcher, inner, at, &code, &hit, &part);
    if (!hit) openNewView(x->patcher);
    return nullptr;
}

void *hittestMethod(Bpatcher *x) {
    if (x->patcher) return reinterpret_cast<void *>(intptr_t(1));
    return reinterpret_cast<void *>(intptr_t(object_attr_getlong(x, gensym("clickthrough")) ? 0 : 1));
}

void addAttrAttr(t_class *c, const char *attr, const char *what, const char *type, const char *value) {
    class_attr_addattr_parse(c, attr, what, gensym(type), 0, value);
}

} // namespace

void bpatcherInitClass() {
    if (bpatcherClass) return;
    t_class *c = class_new("bpatcher", reinterpret_cast<method>(bpatcherNew), reinterpret_cast<method>(bpatcherFree),
                           int32_t(sizeof(Bpatcher)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    class_noinlet(&c);
    jbox_initclass(c, JBOX_VIEWHOST);
    class_addattr(c, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(Bpatcher, name))));
    addAttrAttr(c, "name", "default", "symbol", "<none>");
    addAttrAttr(c, "name", "save", "long", "1");
    addAttrAttr(c, "name", "order", "long", "1");
    addAttrAttr(c, "name", "style", "symbol", "patcher");
    addAttrAttr(c, "name", "label", "symbol", "\"Patcher File\"");
    addAttrAttr(c, "name", "basic", "long", "1");
    class_addattr(c, attr_offset_array_new("args", gensym("atom"), kMaxArgs, 0, nullptr, nullptr,
                                           int32_t(offsetof(Bpatcher, argc)), int32_t(offsetof(Bpatcher, args))));
    addAttrAttr(c, "args", "order", "long", "2");
    addAttrAttr(c, "args", "save", "long", "1");
    addAttrAttr(c, "args", "style", "symbol", "text_large");
    addAttrAttr(c, "args", "label", "symbol", "\"Argument(s)\"");
    class_addattr(c, attr_offset_new("embed", gensym("char"), 0, nullptr, reinterpret_cast<method>(setEmbed),
                                     int32_t(offsetof(Bpatcher, embed))));
    addAttrAttr(c, "embed", "order", "long", "3");
    addAttrAttr(c, "embed", "basic", "long", "1");
    addAttrAttr(c, "embed", "default", "char", "0");
    addAttrAttr(c, "embed", "save", "long", "1");
    addAttrAttr(c, "embed", "style", "symbol", "onoff");
    addAttrAttr(c, "embed", "label", "symbol", "\"Embed Patcher in Parent\"");
    for (const char *a : {"name", "args", "embed"}) {
        t_atom cat;
        atom_setsym(&cat, gensym(str_tr("Patcher")));
        class_attr_addattr_atoms(c, a, "category", gensym("symbol"), 0, 1, &cat);
    }
    class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr,
                                           reinterpret_cast<method>(jgraphics_attr_setrgba), 0,
                                           int32_t(offsetof(Bpatcher, bgcolor))));
    addAttrAttr(c, "bgcolor", "paint", "long", "1");
    addAttrAttr(c, "bgcolor", "default", "float64", "1. 1. 1. 1.");
    addAttrAttr(c, "bgcolor", "save", "long", "1");
    addAttrAttr(c, "bgcolor", "style", "symbol", "rgba");
    addAttrAttr(c, "bgcolor", "label", "symbol", "\"Background Color\"");
    addAttrAttr(c, "bgcolor", "category", "symbol", "Color");
    addAttrAttr(c, "patching_rect", "default", "float64", "0. 0. 128. 128.");
    class_addattr(c, attribute_new("patcherdictionary", gensym("object"), 0,
                                   reinterpret_cast<method>(getPatcherdictionary),
                                   reinterpret_cast<method>(setPatcherdictionary)));
    addAttrAttr(c, "patcherdictionary", "invisible", "long", "1");
    class_addattr(c, attr_offset_new("extract", gensym("char"), 0, nullptr, nullptr, int32_t(offsetof(Bpatcher, extract))));
    addAttrAttr(c, "extract", "invisible", "long", "1");
    addAttrAttr(c, "extract", "default", "char", "0");
    addAttrAttr(c, "extract", "save", "long", "1");

    struct Entry {
        method fn;
        const char *name;
        int16_t type;
    };
    using M = method;
    const Entry entries[] = {
        {M(replaceMethod), "replace", ATOMTYPE_SYM},
        {M(pupdateMethod), "pupdate", ATOMTYPE_CANT},
        {M(setpatcherMethod), "setpatcher", ATOMTYPE_CANT},
        {M(jsaveMethod), "jsave", ATOMTYPE_CANT},
        {M(stdargsMethod), "stdargs", ATOMTYPE_CANT},
        {M(bpatcherNotify), "notify", ATOMTYPE_CANT},
        {M(popMethod), "pop", ATOMTYPE_LONG},
        {M(contextmenuMethod), "contextmenu", ATOMTYPE_CANT},
        {M(pnameMethod), "pname", ATOMTYPE_CANT},
        {M(acceptsdragUnlockedMethod), "acceptsdrag_unlocked", ATOMTYPE_CANT},
        {M(dragtargetMethod), "dragtarget", ATOMTYPE_CANT},
        {M(dragReplaceMethod), "drag_replace", ATOMTYPE_CANT},
        {M(updatepathMethod), "updatepath", ATOMTYPE_CANT},
        {M(getfilesqueryMethod), "getfilesquery", ATOMTYPE_CANT},
        {M(editobjectMethod), "editobject", ATOMTYPE_CANT},
        {M(yes), "candisplayview", ATOMTYPE_CANT},
        {M(yes), "defaultvisibility", ATOMTYPE_CANT},
        {M(getboxviewMethod), "getboxview", ATOMTYPE_CANT},
        {M(getmenuclassnameMethod), "getmenuclassname", ATOMTYPE_CANT},
        {M(yes), "hideobjecttransforms", ATOMTYPE_CANT},
        {M(mousedoubleclickMethod), "mousedoubleclick", ATOMTYPE_CANT},
        {M(hittestMethod), "hittest", ATOMTYPE_CANT},
    };
    for (const Entry &e : entries) class_addmethod(c, e.fn, e.name, e.type, 0);
    if (auto add = tessel::patcher::upperServices().addTransform)
        add(c, M(transformToPatcherMethod), "transform_topatcher", nullptr, "Bpatcher to Patcher");
    class_register(gensym("box"), c);
    bpatcherClass = c;
}

} // namespace tessel::box
