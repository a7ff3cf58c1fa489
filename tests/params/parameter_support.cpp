// The parameter tests' dial, patchers and setting helpers.
#include "parameter_support.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "support/json_text.h"
#include "support/patcher_json.h"
#include "support/queue_drain.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"

namespace tessel::test {

namespace {

struct Dial {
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
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    atom_setfloat(*av, x->value);
    return KERNEL_ERR_NONE;
}

t_max_err dialSetValue(Dial *x, t_atom_long ac, t_atom *av) {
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
    class_extra_storeflags(c, gensym("paramtype"), reinterpret_cast<t_object *>(&dialType), COLLFLAG_DATA);
    class_register(gensym("box"), c);
    dialClass = c;
}

double dialValue(t_object *dial) { return reinterpret_cast<Dial *>(dial)->value; }
int dialDeliveries(t_object *dial) { return reinterpret_cast<Dial *>(dial)->deliveries; }

void turnDial(t_object *dial, double v) {
    reinterpret_cast<Dial *>(dial)->value = v;
    object_parameter_value_changed(dial, 1);
}

std::string dialBox(const std::string &id, const std::string &extra) {
    return "{\"box\": {\"id\": \"" + id + "\", \"tesselclass\": \"ptest_dial\", \"patching_rect\": [10.0, 10.0, 40.0, 40.0]" +
           (extra.empty() ? "" : ", " + extra) + "}}";
}

std::string patcherOf(const std::vector<std::string> &boxes) {
    std::string out = "{\"patcher\": {\"boxes\": [";
    for (size_t i = 0; i < boxes.size(); ++i) out += (i ? ", " : "") + boxes[i];
    return out + "], \"lines\": []}}";
}

void ParameterTest::SetUp() { registerDialClass(); }

void ParameterTest::TearDown() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) object_free(*it);
    made_.clear();
    settle();
}

t_object *ParameterTest::make(const std::string &json) { return make(json, nullptr); }

t_object *ParameterTest::make(const std::string &json, const std::function<void(t_object *)> &beforeLoad) {
    t_object *p = patcherOfJsonText(json);
    if (p) made_.push_back(p);
    if (p && beforeLoad) beforeLoad(p);
    // As a loaded file is: its parameters register in the load's sequence.
    if (p) jpatcher_loadbang(p);
    settle();
    return p;
}

t_object *ParameterTest::dialWith(const std::string &settings, const std::string &extra) {
    std::string members = "\"parameter_enable\": 1";
    if (!settings.empty())
        members += ", \"saved_attribute_attributes\": {\"valueof\": {" + settings + "}}";
    if (!extra.empty()) members += ", " + extra;
    t_object *p = make(patcherOf({dialBox("obj-1", members)}));
    return p ? box(p, "obj-1") : nullptr;
}

t_object *ParameterTest::box(t_object *patcher, const char *id) {
    t_object *b = jpatcher_getboxbyid(patcher, gensym(id));
    return b;
}

std::string ParameterTest::writtenJson(t_object *patcher) {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(patcher, d);
    std::string text = jsonOf(d);
    object_free(d);
    return text;
}

t_object *ParameterTest::savedAndReloaded(t_object *patcher) { return make(writtenJson(patcher)); }

void ParameterTest::settle() { drainQueue(); }

void ParameterTest::set(t_object *dial, const char *setting, const std::string &atoms) {
    std::vector<t_atom> av = atomsOf(atoms);
    object_attr_attr_setvalueof(dial, gensym("valueof"), gensym(setting), t_atom_long(av.size()), av.data());
}

std::string ParameterTest::get(t_object *dial, const char *setting) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_attr_getvalueof(dial, gensym("valueof"), gensym(setting), &ac, &av) != KERNEL_ERR_NONE)
        return "(none)";
    std::string text = textOf(ac, av);
    if (av) sysmem_freeptr(av);
    return text;
}

t_object *ParameterTest::param(t_object *dial) { return object_parameter_lookup(dial); }

std::vector<t_atom> atomsOf(const std::string &text) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text.c_str());
    std::vector<t_atom> out(av, av + ac);
    if (av) sysmem_freeptr(av);
    return out;
}

std::string textOf(t_atom_long ac, const t_atom *av) {
    std::string out;
    for (t_atom_long i = 0; i < ac; ++i) {
        char buf[256];
        switch (atom_gettype(av + i)) {
        case ATOMTYPE_LONG:
            std::snprintf(buf, sizeof buf, "%lld", (long long)atom_getlong(av + i));
            break;
        case ATOMTYPE_FLOAT:
            std::snprintf(buf, sizeof buf, "%g", atom_getfloat(av + i));
            break;
        case ATOMTYPE_SYM:
            std::snprintf(buf, sizeof buf, "%s", atom_getsym(av + i)->s_name);
            break;
        default:
            std::snprintf(buf, sizeof buf, "<obj>");
            break;
        }
        out += (i ? " " : "") + std::string(buf);
    }
    return out;
}

} // namespace tessel::test
