// The class side of styles: giving a class the "style" and "parentstyle"
// attributes and the style messages, making a class attribute styleable
// while keeping its own accessors as attribute-attributes, tying attributes
// to the generic style keys through the class's style map ("stylemaptab"
// in its extra table), alias attributes, and the patcher-wide operations
// the style system runs after a style changed or took another name.
#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/view_services.h"
#include "kernel/main_thread.h"
#include "kernel/symbol.h"
#include "object/attribute.h"
#include "box/class_attr_meta.h"
#include "patcher/style.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/typed_call_family.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

using tessel::kernel::interned;

namespace tessel::patcher {

namespace {

// "parentstyle" can be neither set nor read or set by the user.
constexpr int32_t kParentStyleFlags = ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_GET | ATTR_FLAG_USER_NO_SET;
// Entries of the style map keep their key and value: neither is freed.
constexpr int32_t kStyleMapEntryFlags = 2;
// What "dumpcolors" lists of one box, and its lines' length.
constexpr int kMostDumpedColours = 100;
// Includes room for one closing byte: a line of 1500 bytes is cut to 1007, and the newline added
// for a file brings it to 1008.
constexpr size_t kDumpLineBytes = 1008;

t_symbol *translated(const char *text) { return symbol_tr(gensym(text)); }

// Tests that the attribute-attribute exists, not what it holds, so one stored as 0 still counts as
// present.
bool hasMeta(t_object *attr, t_symbol *name) { return attr && object_attr_get(attr, name) != nullptr; }

// "parentstyle" shows the parent of the object's style and cannot be set: a
// set (as resetting a box to its defaults sends one) changes nothing. The
// attribute keeps no value of its own, so an offset setter would write over
// the object's header.
t_max_err parentStyleSet(t_object *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }

// Marks a declared message "undocumented".
void markUndocumented(t_class *c, const char *selector) {
    // The message objects sit in the class's extra table, so the message must already be added to
    // the class when this runs. If the table or the entry is absent, nothing is marked.
    auto *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
    t_object *mo = nullptr;
    if (!methods || hashtab_lookup(methods, gensym(selector), &mo) != KERNEL_ERR_NONE || !mo) return;
    t_atom one;
    atom_setlong(&one, 1);
    // Once added, the new attribute belongs to the message object; only when the add fails is it
    // still ours to free.
    if (t_object *a = attribute_new_atoms("undocumented", gensym("long"), 0, 1, &one);
        a && object_addattr(mo, a) != KERNEL_ERR_NONE)
        freeobject(a);
}

// --- "dumpcolors" and "dumpstyle" ---

void *dumpcolorsMethod(t_object *box, t_symbol *filename) {
    // The box receiving the message only leads to its patcher; the dump then covers the boxes of
    // that patcher, starting from its first object.
    t_object *patcher = jbox_get_patcher(box);
    if (!patcher) return nullptr;
    t_sysfile *file = nullptr;
    // A missing or empty file name, or a file that cannot be created, leaves the handle null, and
    // the lines are then posted instead.
    if (filename && *filename->s_name && path_createsysfile(filename->s_name, path_getdefault(), 0, &file) != 0)
        file = nullptr;
    // Takes the line by value because it may shorten it and append to it, while the caller's
    // string stays as it was.
    auto emit = [file](std::string line) {
        if (line.size() >= kDumpLineBytes) line.resize(kDumpLineBytes - 1);
        if (!file) {
            post("%s", line.c_str());
            return;
        }
        // Added after the cut, so a shortened line still ends properly in the file.
        line += '\n';
        uint64_t count = line.size();
        sysfile_write(file, &count, line.data());
    };
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_atom_long n = 0;
        t_symbol **names = nullptr;
        if (object_attr_getnames(b, &n, &names) != KERNEL_ERR_NONE) continue;
        // Sorting first gives boxes of the same class the same column order, and decides which
        // names are kept when the limit is reached.
        symbolarray_sort(n, names);
        // Both lines begin with the class name and grow in step, so column k of the label line
        // describes column k of the name line.
        std::string namesLine = object_classname(b)->s_name, labelsLine = namesLine;
        int listed = 0;
        // The limit counts colours listed, not attributes looked at: a box with 300 attributes of
        // which 20 are colours has all 20 listed.
        for (t_atom_long i = 0; i < n && listed < kMostDumpedColours; ++i) {
            t_object *attr = object_attr_get(b, names[i]);
            t_atom kind;
            // A colour here is an attribute whose "style" attribute-attribute is the symbol
            // "rgba"; others are passed over without using up the limit.
            if (!attr || !style_attrmeta(attr, interned<"style">(), &kind) || atom_getsym(&kind) != interned<"rgba">())
                continue;
            t_atom label;
            // An attribute without a label falls back to its own name, which keeps the two lines
            // at the same number of columns.
            const bool labelled = style_attrmeta(attr, interned<"label">(), &label) && atom_getsym(&label);
            namesLine.append(",").append(names[i]->s_name);
            labelsLine.append(",").append(labelled ? atom_getsym(&label)->s_name : names[i]->s_name);
            ++listed;
        }
        sysmem_freeptr(names);
        emit(namesLine);
        emit(labelsLine);
    }
    if (file) sysfile_close(file);
    return nullptr;
}

void *dumpstyleMethod(t_object *x) {
    // The style is searched for by name with the object as context; an empty or unknown name
    // prints nothing.
    t_symbol *name = object_attr_getsym(x, interned<"style">());
    if (t_style *s = name && *name->s_name ? style_findbyname(x, name) : nullptr) style_dump(s);
    return nullptr;
}

// --- alias attributes ---

t_symbol *aliasTarget(t_object *attr) {
    // The target's name is kept on the alias attribute itself, so one getter and one setter serve
    // every alias. The type check keeps a value that is not a symbol from being read as one.
    t_atom a;
    return style_attrmeta(attr, interned<"stylealias">(), &a) && a.a_type == ATOMTYPE_SYM ? atom_getsym(&a) : nullptr;
}

t_max_err aliasGet(t_object *x, t_object *attr, t_atom_long *ac, t_atom **av) {
    return object_attr_getvalueof(x, aliasTarget(attr), ac, av);
}

t_max_err aliasSet(t_object *x, t_object *attr, t_atom_long ac, t_atom *av) {
    // The set is swallowed, yet reported as a success, only when all three hold: the alias is
    // marked legacy, the modern interface setting is above 0, and the alias carries a nonzero
    // "setlegacyonly". In any other case the value goes on to the target through its own setter.
    t_atom legacy, legacyOnly;
    if (style_attrmeta(attr, interned<"aliaslegacy">(), &legacy) && atom_getlong(&legacy) &&
        jpatcher_dictionary_modernui(nullptr) > 0 && style_attrmeta(attr, interned<"setlegacyonly">(), &legacyOnly) &&
        atom_getlong(&legacyOnly))
        return KERNEL_ERR_NONE;
    return object_attr_setvalueof(x, aliasTarget(attr), ac, av);
}

} // namespace

// Keeps a class's own getter or setter as a pointer in an attribute-attribute named "get" or
// "set", so it can still be found after the style accessors take its place. It has to run before
// that replacement.
t_max_err class_attr_saveaccessor(t_class *c, const char *attrname, t_symbol *which) {
    t_object *attr = c && attrname ? class_attr_get(c, gensym(attrname)) : nullptr;
    // An accessor already saved stays: on a repeated call the current method is the style's, and
    // saving that would lose the class's own.
    if (!attr || !which || hasMeta(attr, which)) return KERNEL_ERR_NONE;
    if (object_method(attr, interned<"get_filterset">())) return KERNEL_ERR_NONE;
    const bool getter = which == interned<"get">();
    method current = reinterpret_cast<method>(object_method(attr, interned<"getmethod">(), which));
    method fallback = reinterpret_cast<method>(object_method(attr, getter ? interned<"get_default">()
                                                                         : interned<"set_default">()));
    // An attribute still on its default accessor has nothing of its own to keep, so no entry is
    // made.
    if (!current || current == fallback) return KERNEL_ERR_NONE;
    t_atom a;
    atom_setobj(&a, reinterpret_cast<t_object *>(current));
    return class_attr_addattr_atoms(c, attrname, which->s_name, gensym("pointer"), 0, 1, &a);
}

// Answers whether the objects' inherited marks agree, not whether they are all set: two objects
// that both hold their own value for a name also pass. Only names in the first object's
// inheritance table are examined, and an empty list, or a first object without such names, gives
// 1.
long style_objects_allinherit(long count, t_object **objects) {
    if (count < 1 || !objects || !objects[0]) return 1;
    std::vector<t_symbol *> names;
    if (!style_inheritednames(objects[0], &names) || names.empty()) return 1;
    // The names arrive unsorted; comparing their text rather than their addresses makes the order
    // of the checks the same on every run.
    std::sort(names.begin(), names.end(), [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    for (t_symbol *name : names) {
        const t_atom_long first = object_attr_getinherited(objects[0], name);
        // With marks 1, 1, 0 for one name, the third object differs from the first and the answer
        // is 0 at once.
        for (long i = 1; i < count; ++i)
            if (object_attr_getinherited(objects[i], name) != first) return 0;
        // Inherited by every object, so there is no own value to read.
        if (first) continue;
        t_object *holder = objects[0];
        // For an object box, the attribute may belong to the object inside rather than to the box,
        // so the read moves there when the box lacks it.
        if (!object_attr_get(holder, name) && isnewex(holder)) holder = jbox_get_object(holder);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (!holder || !object_attr_get(holder, name) || object_attr_getvalueof(holder, name, &ac, &av) != KERNEL_ERR_NONE ||
            ac < 1 || !av) {
            // The getter may have allocated memory before the read was judged unusable, so it is
            // released on this path as well as on the normal one.
            sysmem_freeptr(av);
            return 0;
        }
        sysmem_freeptr(av);
    }
    return 1;
}

// Drops the box's drawn layers in each view that shows it, then asks for a redraw. The order
// matters: a redraw requested first could reuse layers painted with the old style values.
void jbox_invalidateall(t_object *box) {
    if (!box) return;
    for (t_object *view = graphics::firstViewOfBox(box); view; view = graphics::nextView(view))
        object_method(view, interned<"invalidateallboxlayers">(), box);
    jbox_redraw(reinterpret_cast<t_jbox *>(box));
}

// Moves one box to the new name if its style is in the patcher's rename map; a box with no style,
// or one not renamed, is left untouched. Setting through the attribute runs the style setter
// instead of just swapping the stored name.
void jpatcher_style_repointbox(t_object *patcher, t_object *box) {
    t_symbol *style = box ? object_attr_getsym(box, interned<"style">()) : nullptr;
    if (!style || !*style->s_name) return;
    if (t_symbol *renamed = style_renamedname(patcher, style)) {
        t_atom a;
        atom_setsym(&a, renamed);
        object_attr_setvalueof(box, interned<"style">(), 1, &a);
    }
}

void jpatcher_style_applyrename(t_object *patcher, t_symbol *oldname, t_symbol *newname) {
    if (!patcher || object_classname(patcher) != interned<"jpatcher">()) return;
    // Starts from an empty map so that leftovers of an earlier rename cannot repoint boxes in this
    // pass.
    style_forgetrenames(patcher);
    style_recordrename(patcher, oldname, newname);
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box))
        jpatcher_style_repointbox(patcher, box);
    // The map is needed only during the walk; left in place, it would also affect later lookups of
    // the old name.
    style_forgetrenames(patcher);
}

void jpatcher_style_redrawusers(t_object *patcher, t_symbol *name) {
    if (!patcher || !name) return;
    // Symbols are unique per text, so comparing pointers is enough. When the patcher itself uses
    // the style, a box without a style of its own can take values from it, so every box is
    // redrawn.
    const bool patcherUses = object_attr_getsym(patcher, interned<"style">()) == name;
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
        if (patcherUses) {
            jbox_invalidateall(box);
            continue;
        }
        t_symbol *style = object_style_name(box);
        if (!style || !*style->s_name) continue;
        // A box also counts as a user when its style descends from the changed one: if "b" has
        // parent "a", a change to "a" redraws the boxes using "b".
        if (style == name || style_isbasedon(box, style, name)) jbox_invalidateall(box);
    }
}

} // namespace tessel::patcher

using namespace tessel::patcher;

t_max_err class_addstyleattr(t_class *c) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    // The attribute is added first because the calls below attach their settings to it by name.
    // Its offset of 0 is only a placeholder, as both accessors are given explicitly.
    class_addattr(c, attr_offset_new("style", gensym("symbol"), 0, reinterpret_cast<method>(object_style_get),
                                     reinterpret_cast<method>(object_style_set), 0));
    tessel::box::classAttrSymbol(c, "style", "style", "style");
    tessel::box::classAttrLong(c, "style", "paint", 1);
    tessel::box::classAttrSymbol(c, "style", "label", translated("Style")->s_name);
    tessel::box::classAttrSymbol(c, "style", "category", translated("Appearance")->s_name);
    tessel::box::classAttrLong(c, "style", "save", 1);
    class_addattr(c, attr_offset_new("parentstyle", gensym("symbol"), kParentStyleFlags,
                                     reinterpret_cast<method>(object_style_getparentstyle),
                                     reinterpret_cast<method>(parentStyleSet), 0));
    tessel::box::classAttrSymbol(c, "parentstyle", "category", translated("Appearance")->s_name);
    tessel::box::classAttrLong(c, "parentstyle", "paint", 1);
    tessel::box::classAttrSymbol(c, "parentstyle", "label", translated("Parent Style")->s_name);
    class_addmethod(c, reinterpret_cast<method>(dumpcolorsMethod), "dumpcolors", ATOMTYPE_DEFSYM, 0);
    markUndocumented(c, "dumpcolors");
    class_addmethod(c, reinterpret_cast<method>(dumpstyleMethod), "dumpstyle", 0);
    markUndocumented(c, "dumpstyle");
    // Patchers and other classes get different chain methods, and the class name decides which.
    style_addchainmethods(c, class_nameget(c) == interned<"jpatcher">());
    return KERNEL_ERR_NONE;
}

t_max_err class_attr_setstyle(t_class *c, const char *attrname) {
    t_object *attr = c && attrname ? class_attr_get(c, gensym(attrname)) : nullptr;
    if (!attr) return KERNEL_ERR_GENERIC;
    // Both accessors must be saved before the two calls below overwrite them.
    class_attr_saveaccessor(c, attrname, interned<"get">());
    class_attr_saveaccessor(c, attrname, interned<"set">());
    object_method(attr, interned<"setmethod">(), interned<"get">(), reinterpret_cast<method>(style_attr_get));
    object_method(attr, interned<"setmethod">(), interned<"set">(), reinterpret_cast<method>(style_attr_set));
    tessel::box::classAttrLong(c, attrname, "paint", 1);
    // A class that has already chosen keeps its choice: an attribute declared with "save" 0 is not
    // turned into a saved one.
    if (!hasMeta(attr, interned<"save">())) tessel::box::classAttrLong(c, attrname, "save", 1);
    // The first attribute made styleable brings the style attributes and messages with it; later
    // ones find "style" present and skip this.
    if (!class_attr_get(c, interned<"style">())) class_addstyleattr(c);
    return KERNEL_ERR_NONE;
}

// Records the tie in both directions. For attribute "textcolor2" and key "textcolor", the
// attribute gets "stylemap" set to "textcolor", and the class table maps "textcolor" back to
// "textcolor2". The table entry is made even when the class has no such attribute.
t_max_err class_attr_stylemap(t_class *c, const char *attrname, const char *mapname) {
    if (!c || !attrname || !mapname) return KERNEL_ERR_INVALID_PTR;
    if (class_attr_get(c, gensym(attrname))) tessel::box::classAttrSymbol(c, attrname, "stylemap", mapname);
    auto *map = static_cast<t_hashtab *>(class_extra_lookup(c, interned<"stylemaptab">()));
    if (!map) {
        map = hashtab_new(0);
        if (!map) return KERNEL_ERR_OUT_OF_MEM;
        hashtab_readonly(map, 1);
        if (class_extra_storeflags(c, interned<"stylemaptab">(), reinterpret_cast<t_object *>(map), 0) != KERNEL_ERR_NONE) {
            // The class did not take the table, so it is still owned here.
            object_free(map);
            return KERNEL_ERR_GENERIC;
        }
    }
    return hashtab_storeflags(map, gensym(mapname), reinterpret_cast<t_object *>(gensym(attrname)), kStyleMapEntryFlags);
}

// From attribute to style key. Unlike the opposite lookup below, it gives null when there is no
// tie, and an empty key counts as none.
t_symbol *object_attr_stylemapname(t_object *x, t_symbol *attrname) {
    t_object *attr = x && attrname ? object_attr_get(x, attrname) : nullptr;
    t_atom a;
    if (!attr || !style_attrmeta(attr, interned<"stylemap">(), &a) || a.a_type != ATOMTYPE_SYM) return nullptr;
    t_symbol *s = atom_getsym(&a);
    return s && *s->s_name ? s : nullptr;
}

// From style key to attribute. Without a table or an entry the key itself comes back, so callers
// can use the result directly as an attribute name.
t_symbol *object_attr_attrname_forstylemap(t_object *x, t_symbol *mapname) {
    if (!x || !mapname) return mapname;
    auto *map = static_cast<t_hashtab *>(class_extra_lookup(object_class(x), interned<"stylemaptab">()));
    t_object *found = nullptr;
    if (!map || hashtab_lookup(map, mapname, &found) != KERNEL_ERR_NONE || !found) return mapname;
    return reinterpret_cast<t_symbol *>(found);
}

t_max_err class_attr_style_alias(t_class *c, const char *attrname, const char *aliasname, t_atom_long legacy) {
    if (!c || !attrname || !aliasname) return KERNEL_ERR_INVALID_PTR;
    class_addattr(c, attribute_new(aliasname, gensym("atom"), 0, reinterpret_cast<method>(aliasGet),
                                   reinterpret_cast<method>(aliasSet)));
    // Must follow the add above, since it is stored on the new attribute, and the alias accessors
    // read it to find their target.
    tessel::box::classAttrSymbol(c, aliasname, "stylealias", attrname);
    if (legacy) tessel::box::classAttrLong(c, aliasname, "aliaslegacy", 1);
    return KERNEL_ERR_NONE;
}
