// A control box for one of a box's messages or attributes: a button, a
// number or float box, an attribute box or a message box placed 30 units
// above the box and cabled into its left inlet, made and cabled as one
// "insertobject" step of the patcher's editing controller; a box whose text
// the user is to complete opens for editing with the argument placeholders
// selected.
#include <cstdint>
#include <string>

#include "box/box_editing_services.h"
#include "box/box_internal.h"
#include "tessel/box/jbox_interface.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

namespace {

// The editing controller's creation flags: the new box is pushed aside from
// the boxes it covers, and selected unless it opens for typing.
constexpr t_atom_long kSelect = 0x010;
constexpr t_atom_long kPushAside = 0x020;

// The argument placeholders of a message: one per declared argument type,
// at most five; one for a message the class does not list.
std::string placeholdersFor(t_object *subject, t_symbol *name) {
    t_messlist *m = class_messlist_lookup(object_class(subject), name);
    int count = 1;
    if (m) {
        count = 0;
        while (count < 8 && m->m_type[count]) ++count;
    }
    std::string out;
    for (int i = 1; i <= count && i <= 5; ++i) out += (i > 1 ? " $" : "$") + std::to_string(i);
    return out;
}

t_symbol *attrAttrSym(t_object *o, t_symbol *attr, const char *key) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_symbol *s = nullptr;
    if (object_attr_attr_getvalueof(o, attr, gensym(key), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av &&
        av->a_type == ATOMTYPE_SYM)
        s = av->a_w.w_sym;
    if (av) sysmem_freeptr(av);
    return s && *s->s_name ? s : nullptr;
}

std::string valueText(t_object *o, t_symbol *attr) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::string out;
    if (object_attr_getvalueof(o, attr, &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av) {
        t_atom_long size = 0;
        char *text = nullptr;
        if (atom_gettext(ac, av, &size, &text, 0) == KERNEL_ERR_NONE && text) out = text;
        sysmem_freeptr(text);
    }
    if (av) sysmem_freeptr(av);
    return out;
}

// The box made from the dictionary in the patcher as it stands, outside any
// editing step; null when none was made.
t_object *makeBox(t_object *patcher, t_dictionary *d) {
    t_dictionary *wrapper = dictionary_new();
    if (!wrapper) return nullptr;
    dictionary_appenddictionary(wrapper, gensym("box"), reinterpret_cast<t_object *>(object_clone(reinterpret_cast<t_object *>(d))));
    t_atom a, rv;
    atom_setobj(&a, wrapper);
    atom_setobj(&rv, nullptr);
    jpatcher_newobject_fromdictionary(patcher, gensym("newobject"), 1, &a, &rv);
    object_free(wrapper);
    return rv.a_type == ATOMTYPE_OBJ ? static_cast<t_object *>(rv.a_w.w_obj) : nullptr;
}

// The text of the new box opens for typing with the caret at its end and
// the placeholders from the first " $" selected, so typing replaces them.
void openForTyping(t_object *view, t_object *made, const std::string &text) {
    object_method(view, gensym("begineditbox"), made);
    object_method(view, gensym("seteditboxcaretposition"), reinterpret_cast<void *>(intptr_t(text.size())));
    const size_t from = text.find(" $");
    if (from != std::string::npos)
        object_method(view, gensym("seteditboxhighlightedregion"), reinterpret_cast<void *>(intptr_t(from)),
                      reinterpret_cast<void *>(intptr_t(text.size())));
}

} // namespace

t_object *jbox_placenewboxes(t_object *box, t_object *view, void *, t_symbol *name) {
    t_jbox *b = tessel::box::asBox(box);
    if (!b || !b->b_patcher || !name) return nullptr;
    t_rect r = b->b_patching_rect;
    if (view) jbox_get_rect_for_view(box, view, &r);
    const double x = r.x, y = r.y - 30;
    t_object *subject = b->b_object ? b->b_object : box;
    static t_symbol *const sBang = gensym("bang"), *const sInt = gensym("int"), *const sFloat = gensym("float"),
                           *const sAnything = gensym("anything");
    t_dictionary *d = nullptr;
    std::string text;
    bool edit = true;
    if (name == sBang || name == sInt || name == sFloat) {
        const char *cls = name == sBang ? "button" : name == sInt ? "number" : "flonum";
        d = dictionary_sprintf("@tesselclass %s @patching_position %.6f %.6f", cls, x, y);
        edit = false;
    } else if (t_object *owner = object_attr_get(subject, name) ? subject
                                  : object_attr_get(box, name) ? box
                                                               : nullptr) {
        t_symbol *shown = attrAttrSym(owner, name, "msgattrname");
        d = dictionary_sprintf("@tesselclass attrui @patching_position %.6f %.6f @attr %s", x, y,
                               (shown ? shown : name)->s_name);
        text = (owner == box && owner != subject ? "sendbox " : "") + std::string(name->s_name) + " " +
               valueText(owner, name);
    } else {
        const std::string args = placeholdersFor(subject, name);
        text = name == sAnything ? args : args.empty() ? name->s_name : std::string(name->s_name) + " " + args;
        edit = !args.empty();
        const std::string quoted = args.empty() ? text : "\"" + text + "\"";
        d = dictionary_sprintf("@tesselclass message @patching_position %.6f %.6f @text %s", x, y, quoted.c_str());
    }
    if (!d) return nullptr;
    const t_atom_long flags = edit ? kPushAside : kPushAside | kSelect;
    const tessel::box::BoxEditingServices &steps = tessel::box::boxEditingServices();
    t_object *controller = jpatcher_get_controller(b->b_patcher);
    const bool stepped = controller && steps.setControllerView && steps.beginTransactionTr;
    t_object *made = nullptr;
    if (stepped) {
        steps.setControllerView(controller, view);
        steps.beginTransactionTr(controller, "insertobject");
        made = static_cast<t_object *>(
            object_method(controller, gensym("createobject"), d, reinterpret_cast<void *>(intptr_t(flags))));
        if (made && tessel::object::isLiveObject(made))
            object_method(controller, gensym("connectobjects"), made, nullptr, box, nullptr, gensym("insertobject"));
    } else {
        made = makeBox(b->b_patcher, d);
        if (made) jpatcher_makeline(b->b_patcher, made, 0, box, 0);
    }
    object_free(d);
    if (made && !tessel::object::isLiveObject(made)) made = nullptr;
    if (made && edit && view) openForTyping(view, made, text);
    if (stepped) {
        object_method(controller, gensym("endtransaction"));
        steps.setControllerView(controller, nullptr);
    }
    return made && tessel::object::isLiveObject(made) ? made : nullptr;
}

void jbox_createcontrolbox(t_object *box, t_object *view, t_symbol *name) { jbox_placenewboxes(box, view, nullptr, name); }
