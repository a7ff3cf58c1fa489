// Resolving boxes and patchers by varname and by paths through subpatchers,
// multi-instance boxes and global names, and the reference comparisons.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/resolve.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;

namespace {

// Builds a small tree of patchers from JSON and looks boxes, objects and patchers up in it from
// several starting points. The fixture registers two box classes whose constructor makes further
// patchers out of a shared table of texts, so making the top patcher builds the levels below it as
// well. The tests then compare what a path resolves to with the box reached step by step through
// the tree. The table must be filled before the first patcher is made, since the constructor reads
// it by name.
std::string named(const std::string &id, const std::string &text, const std::string &varname) {
    return boxJson(id, "newobj", 0, 0, "\"text\": \"" + text + "\", \"varname\": \"" + varname + "\"");
}

// The contents of the subpatchers the holder class makes, by its argument.
std::map<std::string, std::string> &contents() {
    static std::map<std::string, std::string> m;
    return m;
}

// An object holding subpatchers made from JSON: "ptest_res_holder NAME" one,
// "poly~ N" N instances of the contents "voice". Each knows the patcher it
// was made in as its parent.
struct Holder {
    // Stands first so that a pointer to the Holder is also a pointer to its object header.
    t_object ob;
    // Held by pointer because object_alloc gives memory without running C++ constructors;
    // holderNew makes the vector and holderFree deletes it.
    std::vector<t_object *> *patchers;
    // Reached only through the attribute that SetUp registers with this member's offset.
    double cutoff;
};
// Null until the first SetUp, then kept for later tests; holderClass doubles as the mark that
// registration and the table are done.
t_class *holderClass = nullptr, *polyClass = nullptr;

// Serves both classes and tells them apart by the name symbol it is called with.
void *holderNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    bool poly = s == gensym("poly~");
    auto *h = static_cast<Holder *>(object_alloc(poly ? polyClass : holderClass));
    h->patchers = new std::vector<t_object *>;
    // Read before the loop makes any patcher, so every instance gets the same parent whatever a
    // nested load does with "#P".
    auto *outer = static_cast<t_object *>(gensym("#P")->s_thing);
    // Without an argument "poly~" makes one instance; "poly~ 0" makes none, which leaves a box
    // that has an object but no subpatcher.
    t_atom_long n = poly ? (argc > 0 ? atom_getlong(argv) : 1) : 1;
    std::string which = poly ? "voice" : (argc > 0 ? atom_getsym(argv)->s_name : "");
    for (t_atom_long i = 0; i < n; ++i) {
        // The name must already be in the table, because operator[] would add an empty text for an
        // unknown one. For "middle" this call comes back into holderNew to make "inner".
        t_object *sub = patcherFromJson(contents()[which]);
        asPatcher(sub)->parentpatcher = outer;
        h->patchers->push_back(sub);
    }
    return h;
}
void holderFree(Holder *h) {
    // The holder owns its subpatchers, so they are freed here, before the vector that lists them.
    for (t_object *p : *h->patchers) object_free(p);
    delete h->patchers;
}
// Counts from 0 and answers null outside the range: with four voices, 0 to 3 give a patcher, while
// 4 and -1 give null.
void *holderSubpatcher(Holder *h, t_atom_long index, void *) {
    return index >= 0 && size_t(index) < h->patchers->size() ? (*h->patchers)[size_t(index)] : nullptr;
}

t_class *holderClassNamed(const char *name) {
    t_class *c = class_new(name, reinterpret_cast<method>(holderNew), reinterpret_cast<method>(holderFree),
                           int32_t(sizeof(Holder)), nullptr, ATOMTYPE_GIMME, 0);
    // Registered as ATOMTYPE_CANT because it takes plain C arguments, an index and a pointer, and
    // not atoms.
    class_addmethod(c, reinterpret_cast<method>(holderSubpatcher), "subpatcher", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    return c;
}

class Resolve : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        // Runs once for the whole process, as the classes and the table outlive each test; only
        // the top patcher is made anew.
        if (!holderClass) {
            holderClass = holderClassNamed("ptest_res_holder");
            polyClass = holderClassNamed("poly~");
            // Only "poly~" gets the attribute, so that a path such as "filter:cutoff" has a name
            // to end in that is no box.
            class_addattr(polyClass, attr_offset_new("cutoff", gensym("float64"), 0, nullptr, nullptr,
                                                     int32_t(offsetof(Holder, cutoff))));
            contents()["inner"] = patcherJson({named("c1", "ptest_obj C", "c")}, {});
            contents()["middle"] = patcherJson({named("b1", "ptest_res_holder inner", "b")}, {});
            contents()["voice"] = patcherJson({named("o1", "ptest_obj Osc", "osc")}, {});
        }
        // Gives the chain a, b, c over three levels, four voices and a filter without any. Each
        // box has both an id and a varname, as some tests look up "a1" and others "a".
        top_ = make(patcherJson({named("a1", "ptest_res_holder middle", "a"), named("v1", "poly~ 4", "voices"),
                                 named("s1", "ptest_obj Synth", "synth"), named("w1", "ptest_obj W", "odd:name"),
                                 named("f1", "poly~ 0", "filter")},
                                {}));
    }
    t_object *innerPatcher() {
        t_object *middle = jbox_firstsubpatcher(jpatcher_getnamedbox(top_, gensym("a")));
        return jbox_firstsubpatcher(jpatcher_getnamedbox(middle, gensym("b")));
    }
    // Takes an index from 0, whereas paths count from 1: "voices.3" is voice(2). The copy is there
    // because object_subpatcher wants the index by address.
    t_object *voice(t_atom_long k) {
        t_atom_long index = k;
        return object_subpatcher(jbox_get_object(jpatcher_getnamedbox(top_, gensym("voices"))), &index, nullptr);
    }
    t_object *top_ = nullptr;
};

} // namespace

TEST_F(Resolve, PathsWalkThroughSubpatchersInstancesAndGlobalNames) {
    object_attr_setsym(top_, gensym("globalpatchername"), gensym("ptest_main"));
    t_object *c = jpatcher_getnamedbox(innerPatcher(), gensym("c"));
    t_object *osc3 = jpatcher_getnamedbox(voice(2), gensym("osc"));
    struct Case {
        const char *path;
        t_object *box;
        t_object *holder;
    };
    // A trailing colon still gives the box before it, and a global name alone gives a patcher but
    // no box, so the holder is set while the result is null. An index on a box without instances,
    // as in "synth.2", is passed over.
    const Case cases[] = {
        {"a:b:c", c, innerPatcher()},
        {"a::b:c", c, innerPatcher()},
        {"a:", jpatcher_getnamedbox(top_, gensym("a")), top_},
        {":ptest_main:synth", jpatcher_getnamedbox(top_, gensym("synth")), top_},
        {":ptest_main", nullptr, top_},
        {"voices.3:osc", osc3, voice(2)},
        {"voices.9:osc", nullptr, nullptr}, // not the first voice instead
        {"synth.2", jpatcher_getnamedbox(top_, gensym("synth")), top_},
        {"odd:name", jpatcher_getnamedbox(top_, gensym("odd:name")), top_},
        {"a:nobody", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case &k : cases) {
        // Starts as a value no patcher can have, so a failed lookup that leaves the holder
        // untouched does not pass for one that sets it to null.
        t_object *holder = reinterpret_cast<t_object *>(1);
        EXPECT_EQ(jpatcher_resolvebox_ex(top_, gensym(k.path), nullptr, &holder), k.box) << k.path;
        EXPECT_EQ(holder, k.holder) << k.path;
    }
    // Takes the global name back while the patcher still exists, so it does not stay set beyond
    // this test.
    object_attr_setsym(top_, gensym("globalpatchername"), gensym(""));
}

TEST_F(Resolve, APathEndingInAnAttributeGivesTheBoxAndTheName) {
    t_symbol *attr = nullptr;
    // The filter has no instances, so "cutoff" cannot be a box inside it and must be found as an
    // attribute of its object.
    EXPECT_EQ(jpatcher_resolvebox(top_, gensym("filter:cutoff"), &attr), jpatcher_getnamedbox(top_, gensym("filter")));
    EXPECT_EQ(attr, gensym("cutoff"));
    EXPECT_EQ(jpatcher_resolveobj(top_, gensym("synth"), nullptr),
              jbox_get_object(jpatcher_getnamedbox(top_, gensym("synth"))));
}

TEST_F(Resolve, ParentAndPatcherResolution) {
    t_object *inner = innerPatcher();
    t_object *middle = jbox_firstsubpatcher(jpatcher_getnamedbox(top_, gensym("a")));
    t_object *holder = nullptr;
    // A path that ends at a patcher has no box to return; the patcher it reached comes back
    // through the holder alone.
    EXPECT_EQ(jpatcher_resolvebox_ex(inner, gensym("parent"), nullptr, &holder), nullptr);
    EXPECT_EQ(holder, middle);
    EXPECT_EQ(jpatcher_resolvebox(inner, gensym("parent:parent:synth"), nullptr), jpatcher_getnamedbox(top_, gensym("synth")));
    EXPECT_EQ(jpatcher_resolvepatcher(top_, gensym("a:b")), inner);
    EXPECT_EQ(jpatcher_resolvepatcher(top_, gensym("voices.2")), voice(1));
    EXPECT_EQ(jpatcher_resolvepatcher(top_, gensym("voices.5")), nullptr);
    EXPECT_EQ(jpatcher_resolvepatcher(inner, gensym("parent")), middle);
}

TEST_F(Resolve, OverlongNamesFindNothingInsteadOfAShorterName) {
    std::string longName(600, 'x');
    jbox_set_varname(jpatcher_getnamedbox(top_, gensym("synth")), gensym(longName.substr(0, 511).c_str()));
    EXPECT_EQ(jpatcher_resolvebox(top_, gensym(("a:" + longName).c_str()), nullptr), nullptr);
    // The limit applies to one name and not to the path: 18 characters of steps and a name of 511
    // make 529, and the box is still found.
    EXPECT_NE(jpatcher_resolvebox(top_, gensym(("a:b:parent:parent:" + longName.substr(0, 511)).c_str()), nullptr), nullptr);
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "parent:";
    EXPECT_EQ(jpatcher_resolvebox(top_, gensym((deep + "synth").c_str()), nullptr), nullptr);
}

TEST_F(Resolve, BoxPathsUseIds) {
    t_object *c = jpatcher_getnamedbox(innerPatcher(), gensym("c"));
    // The same box as "a:b:c" by varname, here spelled with the ids from the JSON.
    EXPECT_EQ(jpatcher_resolvebox_boxpath(top_, gensym("a1:b1:c1")), c);
    EXPECT_EQ(jpatcher_resolvebox_boxpath(top_, gensym("v1.2:o1")), jpatcher_getnamedbox(voice(1), gensym("osc")));
    EXPECT_EQ(jpatcher_resolvebox_boxpath(top_, gensym("v1:o1")), nullptr) << "a multi-instance box needs its index";
    EXPECT_EQ(jpatcher_resolvebox_boxpath(top_, gensym("v1.7")), nullptr);
    EXPECT_EQ(jpatcher_resolveobj_boxpath(top_, gensym("s1")), jbox_get_object(jpatcher_getnamedbox(top_, gensym("synth"))));
}

TEST_F(Resolve, ReferencesCompareByWhatTheyName) {
    t_object *synth = jpatcher_getnamedbox(top_, gensym("synth"));
    // Two separate dictionaries for one box, so equality has to come from their contents and not
    // from the pointers.
    t_dictionary *r1 = jpatcher_makeref(top_, synth), *r2 = jpatcher_makeref(top_, synth);
    t_dictionary *other = jpatcher_makeref(top_, jpatcher_getnamedbox(top_, gensym("filter")));
    t_atom a, b, c, s1, s2;
    atom_setobj(&a, r1);
    atom_setobj(&b, r2);
    atom_setobj(&c, other);
    atom_setsym(&s1, gensym("s1"));
    atom_setsym(&s2, gensym("s1"));
    EXPECT_EQ(jpatcher_ref_equal(top_, &a, &b), 1);
    EXPECT_EQ(jpatcher_ref_equal(top_, &a, &c), 0);
    EXPECT_EQ(jpatcher_ref_equal(top_, &s1, &s2), 1);
    // A symbol and a dictionary differ even here, where the symbol "s1" is the id of the very box
    // the dictionary refers to.
    EXPECT_EQ(jpatcher_ref_equal(top_, &s1, &a), 0);
    EXPECT_EQ(jpatcher_refdict_equal(top_, r1, r2), 1);
    EXPECT_EQ(jpatcher_refdict_equal(top_, r1, other), 0);
    EXPECT_EQ(jpatcher_refdict_equal(top_, r1, nullptr), 0);
    // The references belong to the caller, and the atoms only point at them, so they are freed
    // after the last comparison.
    object_free(r1);
    object_free(r2);
    object_free(other);
}

TEST_F(Resolve, OddNamesAndMissingPatchersFindNothing) {
    std::string colons(2000, ':'), many;
    for (int i = 0; i < 400; ++i) many += "a:";
    const std::string texts[] = {":", "::::", colons, "parent", "parent:parent:parent:parent", ".", "a.", ".3", "voices.0",
                                 "voices.99999999999", many, "global", ":global:", "a:b:c:d:e"};
    for (const std::string &t : texts) {
        t_symbol *s = gensym(t.c_str());
        t_object *holder = reinterpret_cast<t_object *>(1);
        t_symbol *attr = nullptr;
        // The result is not checked, since some of these texts may reach a box or a patcher; the
        // call only has to return. The same goes for jpatcher_resolvepatcher below.
        jpatcher_resolvebox_ex(top_, s, &attr, &holder);
        EXPECT_EQ(jpatcher_resolveobj(top_, s, nullptr), nullptr) << t.substr(0, 40);
        jpatcher_resolvepatcher(top_, s);
        EXPECT_EQ(jpatcher_resolvebox_boxpath(top_, s), nullptr) << t.substr(0, 40);
    }
    EXPECT_EQ(jpatcher_resolvebox(nullptr, gensym("a"), nullptr), nullptr);
    EXPECT_EQ(jpatcher_resolvebox(top_, nullptr, nullptr), nullptr);
    EXPECT_EQ(jpatcher_resolvepatcher(nullptr, gensym("a")), nullptr);
    EXPECT_EQ(jpatcher_resolveobj_boxpath(top_, nullptr), nullptr);
    EXPECT_EQ(jpatcher_findnthbox(top_, 2, nullptr), nullptr);
    EXPECT_EQ(jpatcher_findboxbyargs(top_, 0, nullptr), nullptr);
    // Nothing to compare here: these two calls pass if they return at all with null arguments.
    jpatcher_movevarname(nullptr, nullptr, gensym("x"));
    object_sendatoms(nullptr, 1, nullptr);
}
