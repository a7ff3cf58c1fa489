// The parameter tests' dial.
#include "dial_support.h"

#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"

namespace tessel::test {

namespace {

// Implements a box whose own state is one double, and lets tests read and change it from outside.
// A value coming through dialSetValue is counted in deliveries, while dialFloat and turnDial store
// without counting, so the counter singles out what arrived by "setvalueof". dialNotify offers a
// notification to the parameter system first and passes it to the box only when that declines.
// registerDialClass has to run before a dial is created, since dialNew allocates from dialClass.
struct Dial {
    // Has to stay the first member, because the t_object pointer tests hold is cast straight back
    // to Dial.
    t_jbox b;
    double value;
    int deliveries;
};

t_class *dialClass = nullptr;
// The type of new dials: Float.
int32_t dialType = PARAM_TYPE_FLOAT;

void *dialNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Dial *>(object_alloc(dialClass));
    if (!x) return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // Both fields are set before the dictionary is processed, so a value delivered during that
    // step would be kept and counted.
    x->value = 0;
    x->deliveries = 0;
    outlet_append(x, nullptr, nullptr);
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) object_parameter_dictionary_process(&x->b.b_ob, d);
    jbox_ready(&x->b);
    return x;
}

void dialFree(Dial *x) {
    object_parameter_free(&x->b.b_ob);
    jbox_free(&x->b);
}

t_max_err dialGetValue(Dial *x, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    // On failure the method returns before anything is written through *av.
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    atom_setfloat(*av, x->value);
    return KERNEL_ERR_NONE;
}

t_max_err dialSetValue(Dial *x, t_atom_long ac, t_atom *av) {
    // An empty or null list changes neither value nor counter and still reports success; of a
    // longer list only the first atom is used.
    if (ac > 0 && av) {
        x->value = atom_getfloat(av);
        ++x->deliveries;
    }
    return KERNEL_ERR_NONE;
}

void dialFloat(Dial *x, double f) { x->value = f; }

t_max_err dialNotify(Dial *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    t_param_notify_data pnd;
    if (object_parameter_notify(&x->b.b_ob, s, msg, sender, data, &pnd)) {
        // pnd is not initialised above, so its argv is looked at only here, after the call has
        // returned true. The dial has no use for the atoms and just releases them.
        if (pnd.argv) sysmem_freeptr(pnd.argv);
        return KERNEL_ERR_NONE;
    }
    return jbox_notify(&x->b, s, msg, sender, data);
}

} // namespace

void registerDialClass() {
    if (dialClass) return;
    t_class *c = class_new("ptest_dial", reinterpret_cast<method>(dialNew), reinterpret_cast<method>(dialFree),
                           int32_t(sizeof(Dial)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<method>(dialGetValue), "getvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(dialSetValue), "setvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(dialNotify), "notify", ATOMTYPE_CANT, 0);
    class_parameter_addmethod(c, reinterpret_cast<method>(dialFloat), "float", 0, ATOMTYPE_FLOAT, 0);
    // The address of dialType is stored, not its number, so the variable has to live as long as
    // the class. The cast only satisfies the signature.
    class_extra_storeflags(c, gensym("paramtype"), reinterpret_cast<t_object *>(&dialType), COLLFLAG_DATA);
    class_register(gensym("box"), c);
    dialClass = c;
}

double dialValue(t_object *dial) { return reinterpret_cast<Dial *>(dial)->value; }
int dialDeliveries(t_object *dial) { return reinterpret_cast<Dial *>(dial)->deliveries; }

void turnDial(t_object *dial, double v) {
    // Stored before the announcement, so that a read through dialGetValue during that call already
    // gets the new number.
    reinterpret_cast<Dial *>(dial)->value = v;
    object_parameter_value_changed(dial, 1);
}

std::string dialBox(const std::string &id, const std::string &extra) {
    // The id and the extra members are pasted in unescaped, so they must already be valid JSON
    // text. An empty extra adds no comma.
    return "{\"box\": {\"id\": \"" + id + "\", \"tesselclass\": \"ptest_dial\", \"patching_rect\": [10.0, 10.0, 40.0, 40.0]" +
           (extra.empty() ? "" : ", " + extra) + "}}";
}
} // namespace tessel::test
