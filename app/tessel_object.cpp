// The global application object `tessel`: its class with the attributes of
// application state, its one instance, and the reply through a receiver's
// symbol. Made once on the main thread during start-up and never freed;
// its attribute fields are plain fields read and written without a lock.
#include "app/tessel_object.h"

#include "app/app_messages_support.h"
#include "app/preferences_internal.h"

#include <cstddef>
#include <string_view>

#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::app {

namespace {

t_class *theClass = nullptr;

// "activewindow" is set by the runtime's own calls with a window object;
// anything that is not an object atom clears it.
t_max_err setActiveWindow(t_tessel *x, t_object *, t_atom_long argc, t_atom *argv) {
    x->activewindow = argc > 0 && atom_gettype(argv) == ATOMTYPE_OBJ ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    return KERNEL_ERR_NONE;
}

struct AttributeRow {
    const char *name;
    const char *type;
    int32_t offset;
    int32_t count; // 0 for a single value
    bool userSettable;
    const char *defaultText; // the "default" attribute-attribute, or null
};

#define TESSEL_FIELD(f) int32_t(offsetof(t_tessel, f))

// In the order of declaration.
const AttributeRow kAttributes[] = {
    {"activewindow", "object", TESSEL_FIELD(activewindow), 0, false, nullptr},
    {"activenonfloatingwindow", "object", TESSEL_FIELD(activenonfloatingwindow), 0, false, nullptr},
    {"fontpanelfontname", "symbol", TESSEL_FIELD(fontpanelfontname), 0, false, "Arial"},
    {"fontpanelfontsize", "float32", TESSEL_FIELD(fontpanelfontsize), 0, false, "12"},
    {"fontpanelfontface", "char", TESSEL_FIELD(fontpanelfontface), 0, false, "0"},
    {"fontpanelfontcolor", "float64", TESSEL_FIELD(fontpanelfontcolor), 4, false, "0. 0. 0. 1."},
    {"quitting", "char", TESSEL_FIELD(quitting), 0, false, "0"},
    {"eventinterval", "long", TESSEL_FIELD(eventinterval), 0, true, nullptr},
    {"mixerlatency", "float64", TESSEL_FIELD(mixerlatency), 0, true, nullptr},
    {"mixerramptime", "float64", TESSEL_FIELD(mixerramptime), 0, true, nullptr},
    {"mixerparallel", "char", TESSEL_FIELD(mixerparallel), 0, true, nullptr},
    {"mixerasyncmode", "char", TESSEL_FIELD(mixerasyncmode), 0, true, nullptr},
    {"mixergbitmode", "char", TESSEL_FIELD(mixergbitmode), 0, true, nullptr},
    {"opentesselzip", "char", TESSEL_FIELD(opentesselzip), 0, true, nullptr},
    {"scrollbarmode", "char", TESSEL_FIELD(scrollbarmode), 0, true, nullptr},
    {"tesselurlproxy", "symbol", TESSEL_FIELD(tesselurlproxy), 0, true, nullptr},
    {"isruntime", "char", TESSEL_FIELD(isruntime), 0, true, nullptr},
    {"islib", "char", TESSEL_FIELD(islib), 0, true, nullptr},
    {"locked", "long", TESSEL_FIELD(locked), 0, true, nullptr},
};

#undef TESSEL_FIELD

void addAttributes(t_class *c) {
    for (const AttributeRow &row : kAttributes) {
        int32_t flags = row.userSettable ? 0 : ATTR_FLAG_USER_NO_SET;
        method setter = std::string_view(row.name) == "activewindow" ? reinterpret_cast<method>(setActiveWindow)
                                                                     : nullptr;
        t_object *attr =
            row.count ? attr_offset_array_new(row.name, gensym(row.type), row.count, flags, nullptr, setter, 0,
                                              row.offset)
                      : attr_offset_new(row.name, gensym(row.type), flags, nullptr, setter, row.offset);
        if (!attr) continue;
        class_addattr(c, attr);
        class_attr_addattr_parse(c, row.name, "invisible", gensym("long"), 0, "1");
        if (row.defaultText) class_attr_addattr_parse(c, row.name, "default", gensym(row.type), 0, row.defaultText);
    }
    // The colour shows as a colour swatch wherever attributes are edited.
    class_attr_addattr_parse(c, "fontpanelfontcolor", "paint", gensym("long"), 0, "1");
}

} // namespace

t_tessel *tesselObject() {
    auto *x = static_cast<t_tessel *>(gensym("tessel")->s_thing);
    return x && object::isLiveObject(x) ? x : nullptr;
}

t_class *tesselClass() { return theClass; }

void replyTo(t_symbol *receiver, t_symbol *selector, int16_t argc, t_atom *argv) {
    if (!receiver || !selector) return;
    auto *target = static_cast<t_object *>(receiver->s_thing);
    // A symbol's binding may be anything: only a live object is sent to.
    if (!target || !object::isLiveObject(target)) return;
    if (!zgetfn(target, selector)) return;
    typedmess(target, selector, argc, argv);
}

void replyLong(t_symbol *receiver, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    replyTo(receiver, gensym("int"), 1, &a);
}

void replyFloat(t_symbol *receiver, double v) {
    t_atom a;
    atom_setfloat(&a, v);
    replyTo(receiver, gensym("float"), 1, &a);
}

} // namespace tessel::app

using namespace tessel::app;

t_tessel *tessel_new(void) {
    auto *x = static_cast<t_tessel *>(object_alloc(theClass));
    if (!x) return nullptr;
    x->eventinterval = 2;
    x->fontpanelfontname = gensym("Arial");
    x->fontpanelfontsize = 12.0f;
    x->mixerlatency = 30.0;
    x->mixerramptime = 10.0;
    x->fontpanelfontcolor[3] = 1.0;
    x->locked = 1;
    x->opentesselzip = 1;
    x->scrollbarmode = 2;
    x->isruntime = 1;
    x->tesselurlproxy = gensym("");
    x->pbs = gensym("production");
    return x;
}

void tessel_initclass(void) {
    if (theClass) return;
    t_class *c = class_new("tessel", reinterpret_cast<method>(tessel_new), nullptr, int32_t(sizeof(t_tessel)),
                           nullptr, ATOMTYPE_CANT, 0);
    if (!c) return;
    tesselAddMessages(c);
    addAttributes(c);
    preferences_definelist(c);
    class_register(gensym("nobox"), c);
    theClass = c;
    weftDummyInitClass();
    // Filled by the support information of the listings; made once here so
    // that everything can find it by name.
    t_symbol *info = gensym("#tessel:supportinfo");
    if (!info->s_thing) info->s_thing = reinterpret_cast<t_object *>(supportInformationNew());
}

void tessel_create(void) {
    if (tesselObject()) return;
    tessel_initclass();
    if (!theClass) return;
    t_tessel *x = tessel_new();
    if (!x) return;
    gensym("tessel")->s_thing = x;
    object_register(gensym("nobox"), symbol_unique(), x);
    preferences_setdefaults(); // the file is read later in start-up
    weftDummyBind();
}
