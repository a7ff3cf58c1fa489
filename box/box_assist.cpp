// The assistance text of a box's inlets and outlets, and whether an inlet
// is cold: from the object's own "assist" and "inletinfo" when it has
// them, else a default made from the box's description, its scripting
// name and the inlet's or outlet's message type.
//
// The object's "assist" text follows a "description (scripting name): "
// prefix; without it the first inlet also lists the first four messages the
// class can be sent. The result is cut on a whole UTF-8 character within its
// 512 bytes.
#include <cstring>
#include <string>

#include "box/box_internal.h"
#include "kernel/char_class.h"
#include "kernel/inlet.h"
#include "kernel/outlet.h"
#include "object/class_record.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace tessel::box {

namespace {

// Messages shown in the first inlet's default text before the list is cut.
constexpr int kListedMessages = 4;

using AssistMethod = void (*)(t_object *x, t_object *box, t_atom_long kind, t_atom_long index, char *text);
using InletInfoMethod = void (*)(t_object *x, t_object *box, t_atom_long index, char *cold);

// A method the object answers; a corrupt object counts as having none
// (zgetfn has posted why).
method answered(t_object *object, const char *name) {
    method m = zgetfn(object, gensym(name));
    return m == reinterpret_cast<method>(nullfn) ? nullptr : m;
}

std::string textOf(t_symbol *s) { return s && s->s_name ? s->s_name : ""; }

// "in3", "ft1": the numbered inlet messages of the older interface.
bool numberedInletMessage(const char *name) {
    return (std::strncmp(name, "in", 2) == 0 || std::strncmp(name, "ft", 2) == 0) && tessel::kernel::isDigit(name[2]);
}

// "(a, b, c, d,..)": the messages a client can send the object's class.
std::string messageList(t_object *object) {
    const t_class *c = object::classOf(object);
    std::string list;
    int listed = 0;
    for (int32_t i = 1; c && c->messages && i + 1 < c->message_count; ++i) {
        const t_messlist &m = c->messages[i];
        if (!m.m_sym || m.m_type[0] == ATOMTYPE_CANT) continue;
        const char *name = m.m_sym->s_name;
        if (std::strcmp(name, "preset") == 0 || numberedInletMessage(name)) continue;
        if (listed == kListedMessages) {
            list += ",..";
            break;
        }
        if (listed++) list += ", ";
        list += name;
    }
    return list.empty() ? list : "(" + list + ")";
}

std::string typeOf(t_symbol *type) { return type ? "(" + textOf(type) + ")" : ""; }

std::string defaultText(t_object *box, t_object *object, t_atom_long kind, t_atom_long index,
                        const std::string &description, const std::string &named) {
    const std::string head = description + " " + named;
    if (kind == ASSIST_INLET) {
        if (index > 0) {
            auto *in = static_cast<t_inlet *>(jbox_getinlet(box, index));
            return head + "inlet " + std::to_string(index + 1) + " " + typeOf(in ? in->type : nullptr);
        }
        const std::string list = object_classname(object) == gensym("jpatcher") ? "" : messageList(object);
        return list.empty() ? head + "inlet 1" : head + "inlet 1 " + list;
    }
    if (description.empty()) return "";
    t_outlet *out = jbox_getoutlet(box, index);
    return head + "outlet " + std::to_string(index + 1) + " " + typeOf(out ? out->type : nullptr);
}

} // namespace

} // namespace tessel::box

using namespace tessel::box;

void box_assiststring(t_object *box, t_atom_long kind, t_atom_long index, char *text, char *cold, t_object *object) {
    if (!text) return;
    text[0] = 0;
    if (cold && kind == ASSIST_INLET) *cold = 0;
    if (!box || !object) return;
    const std::string description = textOf(object_attr_getsym(box, gensym("description")));
    const t_jbox *b = asBox(box);
    const std::string varname = b ? textOf(b->b_varname) : "";
    if (method assist = answered(object, "assist")) {
        std::string prefix;
        if (!description.empty()) prefix = varname.empty() ? description + ": " : description + " (" + varname + "): ";
        copyCut(text, ASSIST_STRING_MAXSIZE, prefix.c_str(), prefix.size());
        // The object writes into a buffer of the full size, as it may; what
        // the prefix leaves room for is kept, so a long description cannot
        // make it write past the caller's text.
        char own[ASSIST_STRING_MAXSIZE] = "";
        reinterpret_cast<AssistMethod>(assist)(object, box, kind, index, own);
        const size_t used = std::strlen(text);
        copyCut(text + used, ASSIST_STRING_MAXSIZE - used, own, ::strnlen(own, sizeof own - 1));
        if (cold && kind == ASSIST_INLET)
            if (method info = answered(object, "inletinfo")) reinterpret_cast<InletInfoMethod>(info)(object, box, index, cold);
        return;
    }
    const std::string named = varname.empty() ? "" : "(" + varname + ") ";
    const std::string d = defaultText(box, object, kind, index, description, named);
    copyCut(text, ASSIST_STRING_MAXSIZE, d.c_str(), d.size());
}
