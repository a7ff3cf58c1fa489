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

// Builds patcher JSON, loads it the way a file is loaded, and turns settings into text and back
// for the tests to compare. The path is text to patcher, then the load's registration, then a
// drained queue, so a test gets boxes whose parameters are already registered. Patchers made here
// are kept in one list that the fixture frees at the end, so tests must not free them.
std::string patcherOf(const std::vector<std::string> &boxes) {
    std::string out = "{\"patcher\": {\"boxes\": [";
    for (size_t i = 0; i < boxes.size(); ++i) out += (i ? ", " : "") + boxes[i];
    return out + "], \"lines\": []}}";
}

void ParameterTest::SetUp() { registerDialClass(); }

void ParameterTest::TearDown() {
    // Frees the newest patcher first, then drains the queue so that work left by the frees does
    // not run in a later test.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) object_free(*it);
    made_.clear();
    settle();
}

t_object *ParameterTest::make(const std::string &json) { return make(json, nullptr); }

t_object *ParameterTest::make(const std::string &json, const std::function<void(t_object *)> &beforeLoad) {
    t_object *p = patcherOfJsonText(json);
    if (p) made_.push_back(p);
    // This has to come before the load's registration, because a host object stored afterwards
    // would not be there when the parameters register.
    if (p && beforeLoad) beforeLoad(p);
    // As a loaded file is: its parameters register in the load's sequence.
    if (p) jpatcher_loadbang(p);
    settle();
    return p;
}

t_object *ParameterTest::dialWith(const std::string &settings, const std::string &extra) {
    std::string members = "\"parameter_enable\": 1";
    // With no settings the whole saved member is left out, so the dial loads as one that never had
    // any.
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
    // The dictionary belongs to this method; the text is a separate string, so it stays valid
    // after the free.
    object_free(d);
    return text;
}

t_object *ParameterTest::savedAndReloaded(t_object *patcher) { return make(writtenJson(patcher)); }

void ParameterTest::settle() { drainQueue(); }

// The text may hold several atoms: "0 20" sets a range from two.
void ParameterTest::set(t_object *dial, const char *setting, const std::string &atoms) {
    std::vector<t_atom> av = atomsOf(atoms);
    object_attr_attr_setvalueof(dial, gensym("valueof"), gensym(setting), t_atom_long(av.size()), av.data());
}

std::string ParameterTest::get(t_object *dial, const char *setting) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // A failed read gives the text "(none)", so a test comparing values fails with a readable
    // message.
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
    // The atoms are copied so that the parsed array can be freed here and callers have nothing to
    // release.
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
            // This format drops trailing zeros, so a float 10.0 reads "10", the same as the
            // integer 10, while 4.5 stays "4.5". Tests therefore compare values here, not atom
            // types.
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
