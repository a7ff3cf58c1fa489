// The inspector's rows ("attreditor"): each is the row id of its data view,
// the object a dragged row stands for, and the one that makes a message box
// setting its attribute when the row is dropped into a patcher.
#include <cstring>
#include <string>

#include "editing/controller_edits.h"
#include "tessel/editing/controller.h"
#include "inspector/inspector/attribute_queries.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/objectlist.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/accessors.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::inspector {

namespace {

// Set once by attreditor_initclass, after registration; non-null doubles as the mark that the
// class exists.
t_class *rowClass = nullptr;

// The cell kinds of the value column, and the options they take.
enum : t_atom_long { kCellNone = 0, kCellCheckBox = 1, kCellText = 2, kCellColour = 4, kCellMenu = 5 };
constexpr t_atom_long kOptionDisabled = 0x1000;
// Used for the font style alone, on top of its base options of 10: with both set the result is 10
// | 0x10 | 0x20 = 58.
constexpr t_atom_long kOptionNoFontPanel = 0x10, kOptionClearItem = 0x20;

// The row owns its revert atoms; its name, objects, inspector and attribute are not freed here. A
// count of 0 skips the free, so whoever leaves the count at 0 must also release the pointer, as
// attreditor_new does.
void rowFree(t_attreditor *x) {
    if (x->revertcount) sysmem_freeptr(x->revert);
    x->revert = nullptr;
    x->revertcount = 0;
}

void *getname(t_attreditor *x, t_symbol **out) {
    if (out) *out = x->name;
    return nullptr;
}

// Falls back to the row's own name when the first object has no symbol under "msgattrname", which
// includes a row with no objects.
void *getmsgname(t_attreditor *x, t_symbol **out) {
    t_symbol *msg = attr_attrsym(attreditor_firstobject(x), x->name, "msgattrname");
    if (out) *out = msg ? msg : x->name;
    return nullptr;
}

// The attribute object does the formatting on behalf of the first object; null when there is no
// object or the attribute was not found.
void *getformat(t_attreditor *x, void *a, void *b) {
    t_object *first = attreditor_firstobject(x);
    if (!first || !x->attr) return nullptr;
    return object_method(x->attr, gensym("getformat"), first, a, b);
}

void *getcurrentvalue(t_attreditor *x, t_atom_long *count, t_atom **atoms) {
    *count = 0;
    *atoms = nullptr;
    // Reads the live value of the first object only; the zero count and null pointer set above
    // stand as the answer for an empty list.
    if (t_object *first = attreditor_firstobject(x)) object_attr_getvalueof(first, x->name, count, atoms);
    return nullptr;
}

// Lends the row's own array instead of copying it: the caller must not free it or keep it longer
// than the row.
void *getrevertvalues(t_attreditor *x, t_atom_long *count, t_atom **atoms) {
    *count = x->revertcount;
    *atoms = x->revert;
    return nullptr;
}

void *getfirstobject(t_attreditor *x, t_object **out) {
    if (out) *out = attreditor_firstobject(x);
    return nullptr;
}

// A dropped row sends its message to the box itself (not the object in it)
// when the attribute is the box's, or the object lacks it.
void *sendboxattr(t_attreditor *x, t_atom_long *flag, void *) {
    t_object *first = attreditor_firstobject(x);
    t_atom_long answer = 0;
    // Other box classes, and an empty list, keep the answer 0. A newobj box without an inner
    // object can answer 1 only through its box attribute flag.
    if (first && object_classname(first) == gensym("newobj")) {
        t_object *inner = jbox_get_object(first);
        if (attr_isboxattr(first, x->name) || (inner && !object_attr_get(inner, x->name))) answer = 1;
    }
    if (flag) *flag = answer;
    return nullptr;
}

// Rows can be dragged unless told otherwise: a missing "dragdisabled", or no object at all, reads
// as 0 and gives 1.
t_atom_long candrag(t_attreditor *x) { return attr_hasflag(attreditor_firstobject(x), x->name, "dragdisabled") ? 0 : 1; }

// Answers 0 whatever was dropped; the target is not looked at.
void *selectdropped(t_attreditor *, t_atom_long *flag) {
    if (flag) *flag = 0;
    return nullptr;
}

void *dropaction(t_attreditor *x, t_object *target, t_object *view) {
    attreditor_dropaction(x, target, view);
    return nullptr;
}

// The cast drops the handler's signature, so the compiler no longer checks it against what the
// senders pass: change a parameter list here and each object_method call of that message must
// follow.
template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

bool contains(t_symbol *s, const char *part) { return s && std::strstr(s->s_name, part) != nullptr; }
bool is(t_symbol *s, const char *text) { return s && std::strcmp(s->s_name, text) == 0; }

} // namespace

// Cheap to repeat: attreditor_new calls it for each row, and it returns at once after the first
// registration.
void attreditor_initclass() {
    if (rowClass) return;
    t_class *c = class_new("attreditor", nullptr, fn(rowFree), int32_t(sizeof(t_attreditor)), nullptr, 0);
    class_addmethod(c, fn(getname), "getname", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getmsgname), "getmsgname", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getformat), "getformat", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getcurrentvalue), "getcurrentvalue", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getrevertvalues), "getrevertvalues", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getfirstobject), "getfirstobject", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(sendboxattr), "sendboxattr", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(candrag), "candrag", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(selectdropped), "selectdropped", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(dropaction), "dropaction", ATOMTYPE_CANT, 0);
    // Makes the field readable by name as an attribute, the way attreditor_dropaction reads
    // "droprole" from its target.
    class_addattr(c, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_attreditor, dragrole))));
    class_register(gensym("nobox"), c);
    rowClass = c;
}

// Builds a row and enters it in the inspector's table under its name. The inspector and its table
// must exist already, as both are used unchecked; null comes back only when the allocation fails.
t_attreditor *attreditor_new(t_inspector *inspector, t_objectlist *objects, t_symbol *name, bool shown,
                             bool objectattr) {
    attreditor_initclass();
    auto *x = static_cast<t_attreditor *>(object_alloc(rowClass));
    if (!x) return nullptr;
    x->inspector = inspector;
    x->objects = objects;
    x->name = name;
    x->dragrole = gensym("attribute");
    x->shown = shown ? 1 : 0;
    x->objectattr = objectattr ? 1 : 0;
    t_object *first = objectlist_first(objects);
    x->attr = first ? object_attr_get(first, name) : nullptr;
    // Revert values and the class default are kept for a single object only: several objects may
    // each hold a different value, which one list of atoms could not restore.
    if (objects && objects->count == 1) {
        object_attr_getvalueof(first, name, &x->revertcount, &x->revert);
        // rowFree skips the pointer when the count is 0, so an empty result is released here.
        if (x->revertcount == 0) {
            sysmem_freeptr(x->revert);
            x->revert = nullptr;
        }
        t_dictionary *prototype = dictionary_prototypefromclass(object_class(first));
        x->hasclassdefault = prototype && dictionary_hasentry(prototype, name) ? 1 : 0;
    }
    // "varname" counts as basic whatever its flags say.
    x->basic = objectlist_attr_allbasic(objects, name) || name == gensym("varname") ? 1 : 0;
    x->boxattr = objectlist_attr_allboxattr(objects, name) ? 1 : 0;
    // A later row of the same name takes the earlier one's place.
    RowTable &rows = *inspector->rows;
    // The table holds one row per name. The earlier row is freed on the spot, so a pointer to it
    // kept elsewhere is dead after this.
    if (auto it = rows.find(name); it != rows.end() && it->second != x) {
        object_free(it->second);
        it->second = x;
    } else {
        rows[name] = x;
    }
    return x;
}

t_object *attreditor_firstobject(t_attreditor *row) { return row ? objectlist_first(row->objects) : nullptr; }

// The attribute's own category wins. Without one, objects of mixed classes fall under
// "Uncategorized" and others under their class name, so two newobj boxes give "newobj"; no object
// gives an empty symbol.
t_symbol *attreditor_getcategory(t_attreditor *row) {
    t_object *first = attreditor_firstobject(row);
    if (t_symbol *c = attr_attrsym(first, row->name, "category")) return c;
    if (row->objects && row->objects->count > 1 && !objectlist_sameclass(row->objects))
        return symbol_tr(gensym("Uncategorized"));
    return first ? object_classname(first) : gensym("");
}

// Chooses the cell by the first match: exact plain styles, then the font, then file styles by
// substring, then the remaining exact styles, and last the numeric kind. The order matters because
// the substring tests overlap.
void inspector_getrowcomponent(t_inspector *, t_attreditor *row, t_atom_long *kind, t_atom_long *options,
                               t_symbol **option) {
    t_object *first = attreditor_firstobject(row);
    t_symbol *name = row->name;
    if (option) *option = name;
    t_atom_long k = kCellNone, o = 0;
    if (!attr_usercanset(first, name)) {
        // A value the user cannot set gets no cell, except that an instance attribute still shows
        // as text.
        k = attr_isinstanceattr(first, name) ? kCellText : kCellNone;
    } else {
        // Null when the attribute has no style; both string tests then fail and the numeric branch
        // decides.
        t_symbol *style = attr_getstyle(first, name);
        struct Plain {
            const char *style;
            t_atom_long kind, options;
        };
        static const Plain kPlain[] = {
            {"rgba", kCellColour, 0},      {"onoff", kCellCheckBox, 0},    {"enum", kCellMenu, 8},
            {"enumindex", kCellMenu, 9},   {"fontsize", kCellText, 2048},  {"text_onesymbol", kCellText, 1},
        };
        static const Plain kTexts[] = {
            {"text_large", kCellText, 0x48}, {"text_large_stringobject", kCellText, 0x4448},
            {"time", kCellText, 128},        {"filtertext", kCellText, 8192},
            {"pitch", kCellText, 0x8000},    {"style", kCellMenu, 72},
        };
        bool found = false;
        for (const Plain &p : kPlain)
            if (!found && is(style, p.style)) {
                k = p.kind;
                o = p.options;
                found = true;
            }
        if (!found && is(style, "font")) {
            k = kCellMenu;
            // Presence counts here, not value: "nofontpanel" set to 0 still adds its option.
            o = 10 | (attr_hasattrattr(first, name, "nofontpanel") ? kOptionNoFontPanel : 0) |
                (attr_hasattrattr(first, name, "clearitem") ? kOptionClearItem : 0);
            found = true;
        }
        // Must come before the plain "file" test, which a "fileclear" style would also pass and so
        // end with 0x19 instead of 0x10009.
        if (!found && contains(style, "fileclear")) {
            k = kCellText;
            o = 0x10009;
            row->filestyle = style;
            found = true;
        }
        if (!found && (contains(style, "file") || contains(style, "patcher"))) {
            k = kCellText;
            o = 0x19;
            row->filestyle = style;
            found = true;
        }
        // "filtertext" gets this far because it does not contain "file"; a new style whose name
        // does would be caught above.
        for (const Plain &p : kTexts)
            if (!found && is(style, p.style)) {
                k = p.kind;
                o = p.options;
                found = true;
            }
        // Unknown or missing style: a single float gives 256, a single integer 512, and lists or
        // other types 0.
        if (!found) {
            const t_atom_long numeric = attr_getnumerickind(first, name);
            k = kCellText;
            o = numeric == 2 ? 256 : numeric == 1 ? 512 : 0;
        }
    }
    // Added last, so it combines with whatever options the style chose, even for a row without a
    // cell.
    if (first && object_attr_getdisabled(first, name)) o |= kOptionDisabled;
    if (kind) *kind = k;
    if (options) *options = o;
}

// A drop on a patcher makes the message box; a drop on a box also connects it. Another role, or a
// patcher without a controller, does nothing.
void attreditor_dropaction(t_attreditor *row, t_object *target, t_object *) {
    if (!row || !target) return;
    t_symbol *role = object_attr_getsym(target, gensym("droprole"));
    t_object *patcher = nullptr, *box = nullptr;
    if (role == gensym("patcher")) {
        patcher = target;
    } else if (role == gensym("box")) {
        box = target;
        patcher = jbox_get_patcher(target);
    }
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    if (!controller) return;
    // For the attribute "bgcolor" the box reads "bgcolor $1", so a value sent into it goes out
    // behind the attribute's name.
    const std::string text = std::string(row->name->s_name) + " $1";
    t_dictionary *d = dictionary_sprintf("@tesselclass message @text \"%s\" @fixwidth 1", text.c_str());
    if (!d) return;
    t_object *made = jpatchercontroller_createobject(controller, d, NEWOBJECTS_SELECT);
    // The dictionary only describes the new box and stays ours, so it is freed whether or not the
    // creation worked.
    object_free(d);
    // Joins index 0 of the new box to index 0 of the target; box is null after a drop on a
    // patcher, which skips this.
    if (box && made) jpatchercontroller_connectobjects(controller, made, 0, box, 0, gensym("connect"));
}

} // namespace tessel::inspector
