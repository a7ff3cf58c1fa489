// The operations the format palette and the inspector run on styles: save a
// style to the library (and its file), copy a library style into a
// patcher, rename a style, and make a style of the looks of selected
// objects (or update the style they share).
#include "editing/style_library.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editing/style_files.h"
#include "kernel/main_thread.h"
#include "kernel/symbol.h"
#include "patcher/style.h"
#include "tessel/app/alert.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/styles.h"
#include "tessel/runtime/post.h"

using namespace tessel::patcher;
using tessel::kernel::interned;

namespace {

// The answers of the replace question, by button.
enum ReplaceAnswer : int16_t { kReplace = 1, kNewStyle = 2, kCancel = 3 };

constexpr size_t kQuestionBytes = 2048;

t_symbol *styleOf(t_object *x) {
    t_symbol *s = x ? object_attr_getsym(x, interned<"style">()) : nullptr;
    return s ? s : interned<"">();
}

// The patcher a style made from objects belongs to: the first object when
// it is a patcher, a style's own patcher, else the object's "patcher".
t_object *owningPatcher(t_object *x) {
    if (!x) return nullptr;
    if (object_classname(x) == interned<"jpatcher">()) return x;
    if (isStyle(x)) return reinterpret_cast<t_style *>(x)->patcher;
    return static_cast<t_object *>(object_attr_getobj(x, interned<"patcher">()));
}

// The patcher to mark changed for an object: its "patcher", the object
// itself for a patcher, or the patcher of what an object box holds.
t_object *patcherToDirty(t_object *x) {
    if (!x) return nullptr;
    if (object_classname(x) == interned<"jpatcher">()) return x;
    if (object_attr_get(x, interned<"patcher">())) return static_cast<t_object *>(object_attr_getobj(x, interned<"patcher">()));
    if (isnewex(x)) return patcherToDirty(jbox_get_object(x));
    return nullptr;
}

} // namespace

void style_savetolibrary(t_object *, t_object *context, t_symbol *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_style *s = name ? style_findbyname(context, name) : nullptr;
    if (!s) return;
    // The library keeps each style in a file of its name.
    if (!style_isfilename(name)) {
        error("style %s: not a name a style file can have", name->s_name);
        return;
    }
    t_symbol *target = name;
    t_object *held = nullptr;
    if (hashtab_lookup(style_librarytable(), name, &held) == KERNEL_ERR_NONE && held) {
        char question[kQuestionBytes];
        std::snprintf(question, sizeof question, str_tr("Replace existing style '%s'?"), name->s_name);
        switch (advise_dialog(question, nullptr, str_tr("Replace"), str_tr("New Style"), str_tr("Cancel"), 1)) {
        case kReplace: break;
        case kNewStyle: target = style_uniquecopyname(nullptr, name); break;
        default: return;
        }
    }
    t_style *copy = style_new(target);
    if (!copy) return;
    style_copyvalues(s, copy);
    copy->dirty = 1;
    style_storeinglobal(style_librarytable(), target, copy);
    style_savelibraryfiles();
}

void style_copytolocal(t_object *context, t_symbol **name) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!name || !*name) return;
    t_style *local = style_findbyname(context, *name);
    t_style *library = style_findbyname(nullptr, *name);
    if (!library) return;
    t_symbol *target = *name;
    if (local) {
        if (style_equals(local, library)) {
            *name = local->name;
            return;
        }
        target = style_uniquecopyname(context, *name);
    }
    t_style *copy = style_new(target);
    if (!copy) return;
    style_copyvalues(library, copy);
    copy->parentstyle = library->parentstyle;
    t_object *patcher = style_contextpatcher(context);
    copy->patcher = patcher;
    style_storeintable(patcher, target, copy);
    *name = target;
}

void style_rename(t_object *x, t_symbol *oldname, t_symbol *newname) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_style *s = oldname && newname ? style_findbyname(x, oldname) : nullptr;
    if (!s) return;
    t_object *patcher = style_contextpatcher(x);
    style_renameintable(s, patcher, oldname, newname);
    object_obex_storesym(x, interned<"style">(), newname);
    styleChanged();
    jpatcher_style_applyrename(patcher, oldname, newname);
}

t_style *style_createfromobjects(long count, t_object **objects, t_symbol *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (count < 1 || !objects || !objects[0] || !name) return nullptr;
    t_object *first = objects[0];
    t_style *r = style_new(name);
    if (!r) return nullptr;
    t_symbol *previous = styleOf(first);
    const bool update = name == previous;
    t_style *base = update ? style_findbyname(first, name) : nullptr;
    if (base) style_copyvalues(base, r);
    for (long i = 1; i < count; ++i)
        if (objects[i] && object_classname(objects[i]) != object_classname(first)) r->multi = 1;
    t_style *global = style_default();
    for (long i = 0; i < count; ++i) {
        t_object *d = objects[i];
        if (!d) continue;
        t_atom_long n = 0;
        t_symbol **names = nullptr;
        if (object_attr_getnames(d, &n, &names) != KERNEL_ERR_NONE) continue;
        for (t_atom_long j = 0; j < n; ++j) {
            t_symbol *g = names[j];
            if (!object_attr_isstyleable(d, g)) continue;
            t_symbol *mapped = object_attr_stylemapname(d, g);
            t_symbol *m = mapped ? mapped : g;
            t_object *valueDict = nullptr;
            if (!global || !global->values || dictionary_getdictionary(global->values, m, &valueDict) != KERNEL_ERR_NONE)
                continue;
            if (object_attr_getinherited(d, g)) {
                if (update && base) style_copyattr(base, r, m, object_classname(d));
                continue;
            }
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            if (object_attr_getvalueof(d, g, &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av) {
                style_setvalue(r, m, object_classname(d), ac, av);
                object_attr_setinherited_nonotify(&r->ob, m, 0, 0);
                object_attr_setinherited_nonotify(d, g, 1, 0);
            }
            sysmem_freeptr(av);
        }
        sysmem_freeptr(names);
    }
    r->parentstyle = update ? (base ? base->parentstyle : interned<"">()) : previous;
    t_object *patcher = owningPatcher(first);
    r->patcher = patcher;
    style_storeintable(patcher, name, r);
    for (long i = 0; i < count; ++i) {
        t_object *f = objects[i];
        if (!f) continue;
        object_obex_storesym(f, interned<"style">(), name);
        styleChanged();
        object_style_reinherit(f);
        object_attr_setinherited_nonotify(f, interned<"style">(), 0, 0);
        if (update) jpatcher_style_redrawusers(style_contextpatcher(f), name);
    }
    if (t_object *dirty = patcherToDirty(objects[count - 1])) object_attr_setlong(dirty, interned<"dirty">(), 1);
    return r;
}
