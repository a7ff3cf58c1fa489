// The stand-in header box classes. Their attributes are declared one by one
// with a shared getter and setter that keep the atoms by box and name.
#include "help_box_standins.h"

#include <cstdio>
#include <map>

namespace tipster_test {
namespace {

// Keeps what is done to the header's boxes so that a test can ask for it afterwards. declare
// registers one class for each template number and helpBoxNew makes its boxes; the attribute
// setter and the message methods then write to a BoxState, found in states() by the box's address.
// attributeText, messagesOf and menuItems read that state. helpBoxFree drops it, so a later box at
// the same address starts empty.
struct HelpBox {
    t_jbox b;
};

struct BoxState {
    std::map<std::string, std::vector<t_atom>> attributes;
    std::vector<std::string> messages, items;
};
std::map<t_object *, BoxState> &states() {
    static std::map<t_object *, BoxState> s;
    return s;
}

// declare makes an attribute of each name here; a name outside the list never reaches setValue.
const char *const kAttributes[] = {"textcolor", "text",          "underline",   "fontlink",    "spacing_x",
                                   "spacing_y", "bordercolor",   "bgcolor",     "bgovercolor", "bgoveroncolor",
                                   "bgoncolor", "textoncolor",   "textovercolor", "border",    "mode",
                                   "grad1",     "grad2",         "pic",         "autofit",     "activeindex"};

t_symbol *nameOf(t_object *attr) { return static_cast<t_symbol *>(object_method(attr, gensym("getname"))); }

t_max_err getValue(HelpBox *x, t_object *attr, t_atom_long *ac, t_atom **av) {
    // An attribute that was not set gets an empty entry here and is returned with a count of 0.
    const std::vector<t_atom> &v = states()[&x->b.b_ob].attributes[nameOf(attr)->s_name];
    // The caller's buffer is used when it is large enough, otherwise a new one takes its place in
    // *av. The extra atom keeps the size above zero for an empty value.
    if (!*av || *ac < t_atom_long(v.size()))
        *av = static_cast<t_atom *>(static_cast<void *>(sysmem_newptr((v.size() + 1) * sizeof(t_atom))));
    *ac = t_atom_long(v.size());
    for (size_t i = 0; i < v.size(); ++i) (*av)[i] = v[i];
    return KERNEL_ERR_NONE;
}

t_max_err setValue(HelpBox *x, t_object *attr, t_atom_long ac, t_atom *av) {
    // Replaces the former atoms, however many there were.
    states()[&x->b.b_ob].attributes[nameOf(attr)->s_name].assign(av, av + ac);
    return KERNEL_ERR_NONE;
}

void logMessage(HelpBox *x, t_symbol *s, t_atom_long ac, t_atom *av) {
    std::string text = s->s_name;
    // A bare message is logged without a trailing blank, as "clear".
    if (ac > 0) text += " " + atomsText(ac, av);
    states()[&x->b.b_ob].messages.push_back(text);
}

void menuClear(HelpBox *x, t_symbol *s, t_atom_long ac, t_atom *av) {
    logMessage(x, s, ac, av);
    // Only the items go; the log keeps the earlier messages.
    states()[&x->b.b_ob].items.clear();
}

void menuAppend(HelpBox *x, t_symbol *s, t_atom_long ac, t_atom *av) {
    logMessage(x, s, ac, av);
    // All arguments make one item, so a title sent as several atoms is still one entry.
    states()[&x->b.b_ob].items.push_back(atomsText(ac, av));
}

// The new method is not told its class, so newOf<N> takes it from slot N, which declare<N> fills.
t_class *classes[5];

void *helpBoxNew(t_class *c, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<HelpBox *>(object_alloc(c));
    if (!x) return nullptr;
    if (jbox_new(&x->b, JBOX_FONTATTR, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // What a box is made with lies in its dictionary; its text is the
    // class's to read.
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) {
        t_symbol *text = nullptr;
        // Stored directly, so a title made with a text reads it back although no "set" was logged.
        if (dictionary_getsym(d, gensym("text"), &text) == KERNEL_ERR_NONE && text) {
            t_atom a;
            atom_setsym(&a, text);
            states()[&x->b.b_ob].attributes["text"].assign(&a, &a + 1);
        }
        attr_dictionary_process(x, d);
    }
    jbox_ready(&x->b);
    return x;
}

template <int N> void *newOf(t_symbol *, t_atom_long argc, t_atom *argv) { return helpBoxNew(classes[N], argc, argv); }

void helpBoxFree(HelpBox *x) {
    states().erase(&x->b.b_ob);
    jbox_free(&x->b);
}

template <int N> t_class *declare(const char *name) {
    t_class *c = class_new(name, reinterpret_cast<method>(newOf<N>), reinterpret_cast<method>(helpBoxFree),
                           int32_t(sizeof(HelpBox)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    for (const char *attr : kAttributes)
        class_addattr(c, attribute_new(attr, gensym("atom"), 0, reinterpret_cast<method>(getValue),
                                       reinterpret_cast<method>(setValue)));
    class_addmethod(c, reinterpret_cast<method>(logMessage), "set", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(menuClear), "clear", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(menuAppend), "append", ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), c);
    classes[N] = c;
    return c;
}

} // namespace

void registerHelpBoxClasses() {
    // Slot 0 is filled by the first declare, so a later call registers nothing twice.
    if (classes[0]) return;
    declare<0>("comment");
    declare<1>("panel");
    declare<2>("fpic");
    declare<3>("textbutton");
    declare<4>("umenu");
}

std::string attributeText(t_object *box, const char *attr) {
    auto it = states().find(box);
    // find, unlike the [] in messagesOf and menuItems, adds no state for a box that has none.
    if (it == states().end()) return "";
    auto a = it->second.attributes.find(attr);
    return a == it->second.attributes.end() ? "" : atomsText(t_atom_long(a->second.size()), a->second.data());
}

const std::vector<std::string> &messagesOf(t_object *box) { return states()[box].messages; }

const std::vector<std::string> &menuItems(t_object *menu) { return states()[menu].items; }

std::string atomsText(t_atom_long ac, const t_atom *av) {
    std::string text;
    for (t_atom_long i = 0; i < ac; ++i) {
        if (i) text += " ";
        char number[64];
        switch (av[i].a_type) {
        case ATOMTYPE_LONG:
            std::snprintf(number, sizeof number, "%lld", static_cast<long long>(av[i].a_w.w_long));
            text += number;
            break;
        case ATOMTYPE_FLOAT:
            // %g drops trailing zeros and keeps six significant digits: 1.0 reads 1, and the float
            // nearest 0.27 reads 0.27.
            std::snprintf(number, sizeof number, "%g", av[i].a_w.w_float);
            text += number;
            break;
        case ATOMTYPE_SYM: text += av[i].a_w.w_sym->s_name; break;
        default: text += "?"; break;
        }
    }
    return text;
}

} // namespace tipster_test
