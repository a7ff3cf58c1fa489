// Defining preferences: a preference is a class attribute of `tessel` (or of
// any class, for the class forms) that carries the attribute-attributes the
// Preferences window and the preference file read: "category", "label",
// "style", "optionpointer", "notifier", "invisible" and "save". On/off
// preferences keep their value in a byte of their owner, reached through
// the shared on/off getter and setter. Main thread only.
//
// The attribute-attributes read include also "basic" and "enumvals". Kernel
// settings kept as preferences are the timer period, slop, throttles and the
// pump's redraw spacing for "refreshrate"; the drawing layer's native text
// switch is one too.
#include "app/preferences_internal.h"

#include <algorithm>
#include <vector>

#include "app/tessel_object.h"
#include "kernel/main_thread.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::app {

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// The address an attribute-attribute of type "pointer" holds, or null.
void *pointerOf(t_object *attr, const char *name) {
    if (!attr || !object_attr_get(attr, sym(name))) return nullptr;
    return object_attr_getobj(attr, sym(name));
}

void addSymbolAttr(t_class *c, const char *name, const char *attrattr, const char *value) {
    t_atom a;
    atom_setsym(&a, sym(value));
    class_attr_addattr_atoms(c, name, attrattr, sym("symbol"), 0, 1, &a);
}

void addPointerAttr(t_class *c, const char *name, const char *attrattr, void *address) {
    t_atom a;
    atom_setobj(&a, address);
    class_attr_addattr_atoms(c, name, attrattr, sym("pointer"), 0, 1, &a);
}

void addLongAttr(t_class *c, const char *name, const char *attrattr, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    class_attr_addattr_atoms(c, name, attrattr, sym("long"), 0, 1, &a);
}

} // namespace

std::vector<t_symbol *> &preferenceDefinitionOrder() {
    static std::vector<t_symbol *> order;
    return order;
}

t_max_err onOffGet(void *, t_object *attr, t_atom_long *argc, t_atom **argv) {
    auto *byte = static_cast<uint8_t *>(pointerOf(attr, "optionpointer"));
    if (!argc || !argv) return KERNEL_ERR_INVALID_PTR;
    if (!byte) {
        *argc = 0;
        return KERNEL_ERR_NONE;
    }
    char alloc = 0;
    if (atom_alloc(argc, argv, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(*argv, *byte);
    *argc = 1;
    return KERNEL_ERR_NONE;
}

t_max_err onOffSet(void *, t_object *attr, t_atom_long argc, t_atom *argv) {
    auto *byte = static_cast<uint8_t *>(pointerOf(attr, "optionpointer"));
    if (!byte) return KERNEL_ERR_GENERIC;
    *byte = uint8_t(argc > 0 ? atom_getlong(argv) : 0);
    if (auto notifier = reinterpret_cast<PreferenceNotifier>(pointerOf(attr, "notifier")))
        notifier(attr, int8_t(*byte));
    return KERNEL_ERR_NONE;
}

t_object *classPreferenceDefine(t_class *c, const char *name, const char *type, const char *label, const char *style,
                                const char *category, int32_t attrflags, method getter, method setter,
                                int32_t flags) {
    if (!c || !name) return nullptr;
    t_object *attr = attribute_new(name, type ? sym(type) : nullptr, attrflags, getter, setter);
    if (!attr) return nullptr;
    class_addattr(c, attr);
    preferences_attr_setproperties(c, name, label, category, style, nullptr, nullptr, flags);
    return attr;
}

t_object *classOptionDefine(t_class *c, const char *name, const char *label, const char *category,
                            uint8_t *optionpointer, PreferenceNotifier notifier, int32_t flags) {
    if (!c || !name) return nullptr;
    method get = optionpointer ? reinterpret_cast<method>(onOffGet) : nullptr;
    method set = optionpointer ? reinterpret_cast<method>(onOffSet) : nullptr;
    t_object *attr = attribute_new(name, sym("char"), 0, get, set);
    if (!attr) return nullptr;
    class_addattr(c, attr);
    preferences_attr_setproperties(c, name, label, category, "onoff", optionpointer,
                                   reinterpret_cast<method>(notifier), flags);
    return attr;
}

} // namespace tessel::app

using namespace tessel::app;

void preferences_attr_setproperties(t_class *c, const char *name, const char *label, const char *category,
                                    const char *style, void *optionpointer, method notifier, int32_t flags) {
    if (!c || !name || !class_attr_get(c, gensym(name))) return;
    auto &order = preferenceDefinitionOrder();
    auto place = std::find(order.begin(), order.end(), gensym(name));
    if (place == order.end()) place = order.insert(order.end(), gensym(name));
    // The rows of the Preferences window come in this order, whatever order
    // the class's table lists its attributes in.
    addLongAttr(c, name, "order", t_atom_long(place - order.begin()) + 1);
    // Labels and categories are shown in the active interface translation;
    // without one they stay English.
    if (category) addSymbolAttr(c, name, "category", symbol_tr(gensym(category))->s_name);
    if (label) addSymbolAttr(c, name, "label", symbol_tr(gensym(label))->s_name);
    if (style) addSymbolAttr(c, name, "style", style);
    if (optionpointer) addPointerAttr(c, name, "optionpointer", optionpointer);
    if (notifier) addPointerAttr(c, name, "notifier", reinterpret_cast<void *>(notifier));
    if (flags & PREFERENCE_INVISIBLE) {
        addLongAttr(c, name, "invisible", 1);
    } else if (class_attr_attr_get(c, gensym(name), gensym("invisible"))) {
        // A placeholder read from the file becomes visible once it is defined.
        addLongAttr(c, name, "invisible", 0);
    }
    if (!(flags & PREFERENCE_NOSAVE)) addLongAttr(c, name, "save", 1);
}

t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                             const char *category, int32_t attrflags, method getter, method setter, int32_t flags) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_class *c = tesselClass();
    if (!c || !name) return nullptr;
    t_object *attr = class_attr_get(c, gensym(name));
    if (!attr) return classPreferenceDefine(c, name, type, label, style, category, attrflags, getter, setter, flags);
    preferences_attr_setproperties(c, name, label, category, style, nullptr, nullptr, flags);
    // An earlier definition or a placeholder from the file: the new setter
    // first takes the value held so far, then both accessors are installed.
    // The attribute keeps its type.
    t_tessel *x = tesselObject();
    if (setter && x) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(x, gensym(name), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av)
            reinterpret_cast<t_max_err (*)(void *, t_object *, t_atom_long, t_atom *)>(setter)(x, attr, ac, av);
        if (av) sysmem_freeptr(av);
    }
    if (setter) object_method(attr, gensym("setmethod"), gensym("set"), setter);
    if (getter) object_method(attr, gensym("setmethod"), gensym("get"), getter);
    return attr;
}

t_object *preferences_defineoption(const char *name, const char *label, const char *category, uint8_t *optionpointer,
                                   method notifier, int32_t flags) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_class *c = tesselClass();
    if (!c || !name) return nullptr;
    t_object *attr = class_attr_get(c, gensym(name));
    if (!attr)
        return classOptionDefine(c, name, label, category, optionpointer,
                                 reinterpret_cast<PreferenceNotifier>(notifier), flags);
    // An existing attribute keeps its accessors and value: a placeholder
    // read from the file does not become an on/off preference here.
    preferences_attr_setproperties(c, name, label, category, "onoff", optionpointer, notifier, flags);
    return attr;
}

t_object *preferences_class_define(t_class *c, const char *name, const char *type, const char *label,
                                   const char *style, const char *category, int32_t attrflags, method getter,
                                   method setter, int32_t flags) {
    return classPreferenceDefine(c, name, type, label, style, category, attrflags, getter, setter, flags);
}

t_object *preferences_class_defineoption(t_class *c, const char *name, const char *label, const char *category,
                                         uint8_t *optionpointer, method notifier, int32_t flags) {
    return classOptionDefine(c, name, label, category, optionpointer, reinterpret_cast<PreferenceNotifier>(notifier),
                             flags);
}

t_max_err preferences_getatoms(const char *name, t_atom_long *argc, t_atom **argv) {
    t_tessel *x = tesselObject();
    return x && name ? object_attr_getvalueof(x, gensym(name), argc, argv) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err preferences_setatoms(const char *name, t_atom_long argc, t_atom *argv) {
    t_tessel *x = tesselObject();
    return x && name ? object_attr_setvalueof(x, gensym(name), argc, argv) : t_max_err(KERNEL_ERR_GENERIC);
}

t_atom_long preferences_getlong(const char *name) {
    t_tessel *x = tesselObject();
    return x && name ? object_attr_getlong(x, gensym(name)) : 0;
}

t_max_err preferences_setlong(const char *name, int32_t value) {
    t_atom a;
    atom_setlong(&a, value);
    return preferences_setatoms(name, 1, &a);
}

// The first atom of the value, or false when the preference cannot be read.
static bool firstAtom(const char *name, t_atom *out) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    bool ok = preferences_getatoms(name, &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av;
    if (ok) *out = av[0];
    if (av) sysmem_freeptr(av);
    return ok;
}

int8_t preferences_getchar(const char *name) {
    t_atom a;
    return firstAtom(name, &a) ? int8_t(atom_getlong(&a)) : 0;
}

t_max_err preferences_setchar(const char *name, int8_t value) { return preferences_setlong(name, value); }

t_symbol *preferences_getsym(const char *name) {
    t_atom a;
    return firstAtom(name, &a) ? atom_getsym(&a) : nullptr;
}

t_max_err preferences_setsym(const char *name, t_symbol *value) {
    t_atom a;
    atom_setsym(&a, value ? value : gensym(""));
    return preferences_setatoms(name, 1, &a);
}

t_symbol *preferences_uifontname(void) { return preferences_uifontname_styled(0, 0); }

t_symbol *preferences_uifontname_styled(int32_t bold, int32_t italic) {
    static t_symbol *const regular = gensym("Lato Regular");
    static t_symbol *const heavy = gensym("Lato Heavy");
    static t_symbol *const heavyItalic = gensym("Lato Heavy Italic");
    static t_symbol *const italicOnly = gensym("Lato Italic");
    // A flag counts only when it is exactly 1.
    if (bold == 1 && italic == 1) return heavyItalic;
    if (bold == 1) return heavy;
    if (italic == 1) return italicOnly;
    return regular;
}
