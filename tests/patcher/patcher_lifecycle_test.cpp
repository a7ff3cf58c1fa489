// A patcher's life: its defaults, the numbers of the older text form, its
// process-unique id, untitled names, its scheduler, the class's attributes
// and messages, and the order in which it is taken apart.
#include <gtest/gtest.h>

#include "patcher/patcher_record.h"
#include "patcher/patcher_services.h"
#include "patcher_support.h"
#include "object/liveness.h"
#include "tessel/files/container.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/object/dictionary.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/method_object.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// Follows a patcher from creation to release, looking both at the public accessors and directly
// into its record. Patchers come from JSON, from the number list of the older form, or empty, and
// several tests compare two of them to tell state held per patcher from state shared by the
// process. The symbol "#P" acts as a global binding: a patcher made while it points at another
// becomes that one's subpatcher, so tests clear it straight after use.
class Lifecycle : public PatcherTest {
protected:
    t_jpatcher *rec(t_object *p) { return reinterpret_cast<t_jpatcher *>(p); }
    // Each value is cut to a whole number and passed as a creation argument. The patcher also
    // joins made_, as the test itself does not free it.
    t_object *fromNumbers(std::initializer_list<double> values) {
        std::vector<t_atom> av;
        for (double v : values) {
            t_atom a;
            atom_setlong(&a, t_atom_long(v));
            av.push_back(a);
        }
        auto *p = static_cast<t_object *>(
            object_new_typed(gensym("nobox"), gensym("jpatcher"), t_atom_long(av.size()), av.data()));
        made_.push_back(p);
        return p;
    }
    // Skips the four characters of "pat-", so "pat-12" gives 12.
    long idNumber(t_object *p) { return std::stol(rec(p)->patcherid->s_name + 4); }
};

} // namespace

TEST_F(Lifecycle, AnEmptyPatcherHasItsDefaultsAndEndsItsBuildAtOnce) {
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    t_rect r{};
    ASSERT_EQ(jpatcher_get_rect(p, &r), 0);
    EXPECT_EQ(r.width, 640.0);
    EXPECT_EQ(r.height, 480.0);
    // A build that has ended leaves importing at 0, in contrast to the older number form, which
    // stays open until it is told to finish.
    EXPECT_EQ(rec(p)->importing, 0);
    EXPECT_EQ(jpatcher_get_locked(p), 1);
    EXPECT_EQ(rec(p)->classnamespace, gensym("box"));
    EXPECT_EQ(rec(p)->fontname, gensym("Arial"));
    t_jrgba bg{};
    ASSERT_EQ(jpatcher_get_bgcolor(p, &bg), 0);
    EXPECT_DOUBLE_EQ(bg.red, 0.88);
    EXPECT_DOUBLE_EQ(bg.blue, 0.86);
    double gx = 0, gy = 0;
    ASSERT_EQ(jpatcher_get_gridsize(p, &gx, &gy), 0);
    EXPECT_EQ(gx, 15.0);
}

TEST_F(Lifecycle, TheNumbersOfTheOlderFormSetItsRectangleAndLeaveItImporting) {
    // The third number is a width and not a right edge: from x 10 and 300 the width reads 300, not
    // 290.
    t_object *p = fromNumbers({10, 20, 300, 200, 0, 0});
    t_rect r{};
    jpatcher_get_rect(p, &r);
    EXPECT_EQ(r.x, 10.0);
    EXPECT_EQ(r.width, 300.0);
    EXPECT_EQ(rec(p)->importing, 1);
    EXPECT_EQ(rec(p)->legacyformat, 1);
    // Ends the import that creation left open; the boxes of the older form would arrive before
    // this message.
    object_method(p, gensym("pop"), 0);
    EXPECT_EQ(rec(p)->importing, 0);
}

TEST_F(Lifecycle, PatcherIdsCountUpAndAPatcherReadFromADictionaryKeepsItsSecond) {
    t_object *a = makeEmpty();
    t_object *b = makeEmpty();
    EXPECT_EQ(idNumber(b), idNumber(a) + 1);
    t_object *c = make(patcherJson({}, {}));
    // Reading from a dictionary uses up two ids. If b has 5, c passes through 6 and ends with 7.
    EXPECT_EQ(idNumber(c), idNumber(b) + 2);
    t_dictionary *ref = jpatcher_makeref(c, c);
    EXPECT_EQ(jpatcher_resolveref(a, ref), c) << "a patcher is found from any document";
    object_free(ref);
    char first[32];
    // Builds the id that c had for a moment, one below its present one, to show that it no longer
    // leads anywhere.
    std::snprintf(first, sizeof first, "pat-%ld", idNumber(c) - 1);
    t_dictionary *stale = dictionary_new();
    dictionary_appendsym(stale, gensym("type"), gensym("jpatcher"));
    dictionary_appendsym(stale, gensym("id"), gensym(first));
    EXPECT_EQ(jpatcher_resolveref(a, stale), nullptr) << "only the second id is in the table";
    object_free(stale);
}

TEST_F(Lifecycle, UntitledPatchersAreNumberedInTurn) {
    t_object *first = jpatcher_new_untitled();
    t_object *second = jpatcher_new_untitled();
    ASSERT_NE(first, nullptr);
    // Skips the eight letters of "Untitled". The first number is read and not assumed to be 1,
    // since the count may have advanced before this test.
    long n1 = std::stol(jpatcher_get_name(first)->s_name + 8);
    EXPECT_STREQ(jpatcher_get_name(second)->s_name, ("Untitled" + std::to_string(n1 + 1)).c_str());
    EXPECT_EQ(strncmp(jpatcher_get_name(first)->s_name, "Untitled", 8), 0);
    // These two were not made through the fixture's helpers, so the test frees them itself.
    object_free(second);
    object_free(first);
}

TEST_F(Lifecycle, ATopLevelPatcherRunsItsOwnSchedulerAndItsSubpatchersShareIt) {
    t_object *p = makeEmpty();
    t_object *s = scheduler_fromobject(p);
    ASSERT_NE(s, nullptr);
    void *stored = nullptr;
    ASSERT_EQ(object_obex_lookup(p, gensym("#S"), &stored), 0);
    EXPECT_EQ(stored, s);
    // Binding "#P" during creation is what makes p the parent of sub. It is cleared at once so
    // that later patchers are not nested by accident.
    gensym("#P")->s_thing = p;
    t_object *sub = makeEmpty();
    gensym("#P")->s_thing = nullptr;
    EXPECT_EQ(scheduler_fromobject(sub), s);
    EXPECT_EQ(jpatcher_get_parentpatcher(sub), p);
    EXPECT_EQ(jpatcher_get_toppatcher(sub), p);
}

TEST_F(Lifecycle, TheTopPatcherOfAnyObjectClimbsThroughItsPatcherBinding) {
    t_object *p = makeEmpty();
    gensym("#P")->s_thing = p;
    t_object *sub = makeEmpty();
    gensym("#P")->s_thing = nullptr;
    EXPECT_EQ(tessel::patcher::topPatcherOfObject(sub), p); // the same answer as the attribute
    t_object *plain = makeEmpty();
    t_dictionary *notPatcher = dictionary_new();
    // Gives a dictionary the same "#P" entry in its obex, so there is something to climb through
    // although it is no patcher.
    ASSERT_EQ(object_obex_store(notPatcher, gensym("#P"), p), 0);
    // An object that is no patcher has no "toppatcher" attribute, but the
    // kernel's walk still finds the patcher it stands in.
    EXPECT_EQ(jpatcher_get_toppatcher(reinterpret_cast<t_object *>(notPatcher)), nullptr);
    EXPECT_EQ(tessel::patcher::topPatcherOfObject(reinterpret_cast<t_object *>(notPatcher)), p);
    // With nothing above it a patcher is its own top, and null simply gives null.
    EXPECT_EQ(tessel::patcher::topPatcherOfObject(plain), plain);
    EXPECT_EQ(tessel::patcher::topPatcherOfObject(nullptr), nullptr);
    object_free(notPatcher);
}

TEST_F(Lifecycle, AttributeSettersClipRefuseAndShare) {
    t_object *p = makeEmpty();
    t_object *q = makeEmpty();
    struct Case {
        t_atom_long set, stored;
    };
    // Values beyond either end are clipped and not refused: 20000 is stored as 10000, -5 as 0, and
    // 350 stays as it is.
    for (Case c : {Case{20000, 10000}, Case{-5, 0}, Case{350, 350}}) {
        object_attr_setlong(p, gensym("boxanimatetime"), c.set);
        EXPECT_EQ(object_attr_getlong(p, gensym("boxanimatetime")), c.stored) << c.set;
    }
    t_atom rgb[3];
    // Gives 0.25, 0.5 and 0.75, so index 1 must later read 0.5.
    for (int i = 0; i < 3; ++i) atom_setfloat(rgb + i, 0.25 * (i + 1));
    object_attr_setvalueof(p, gensym("boguscolor"), 3, rgb);
    // Zeroed first, so the 1.0 found in the fourth place was supplied by the attribute, as only
    // three components were set.
    double bogus[4] = {};
    // The colour was set on p and is read from q, which shows that both share one value.
    EXPECT_EQ(object_attr_getdouble_array(q, gensym("boguscolor"), 4, bogus), 4);
    EXPECT_EQ(bogus[1], 0.5) << "one placeholder colour for every patcher";
    EXPECT_EQ(bogus[3], 1.0);
    t_atom four[4];
    for (t_atom &a : four) atom_setfloat(&a, 1);
    // Too few values for a rectangle are refused with -1 and not filled up.
    EXPECT_EQ(object_attr_setvalueof(p, gensym("rect"), 3, four), -1);
    EXPECT_EQ(object_attr_setvalueof(p, gensym("openrect"), 0, four), -1);
    EXPECT_EQ(object_attr_setvalueof(p, gensym("count"), 1, four), -1) << "a computed value cannot be written";
    t_atom zero;
    atom_setlong(&zero, 0);
    // Clearing noedit through the attribute is refused as well, with the same -1.
    EXPECT_EQ(object_attr_setvalueof(p, gensym("noedit"), 1, &zero), -1);
}

TEST_F(Lifecycle, MessagesCarryTheUndocumentedAttribute) {
    t_class *c = class_findbyname(gensym("nobox"), gensym("jpatcher"));
    ASSERT_NE(c, nullptr);
    for (const char *name : {"loadbang", "newobject", "appendtodictionary", "subpatcher", "getnamedbox"}) {
        // A message is itself an object with attributes, reached through the class, so its flags
        // can be read like any other attribute.
        auto *m = reinterpret_cast<t_object *>(class_getmethod_object(c, gensym(name)));
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(object_attr_getlong(m, gensym("undocumented")), 1) << name;
    }
}

TEST_F(Lifecycle, EditPermissionMessagesAreDocumentedAndEditobjectIsLabelledOpen) {
    t_class *c = class_findbyname(gensym("nobox"), gensym("jpatcher"));
    ASSERT_NE(c, nullptr);
    for (const char *name : {"noedit", "allowedit"}) {
        auto *m = reinterpret_cast<t_object *>(class_getmethod_object(c, gensym(name)));
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(object_attr_getlong(m, gensym("undocumented")), 0) << name;
    }
    auto *assist = reinterpret_cast<t_object *>(class_getmethod_object(c, gensym("assist")));
    ASSERT_NE(assist, nullptr);
    EXPECT_EQ(object_attr_getlong(assist, gensym("undocumented")), 1);
    auto *edit = reinterpret_cast<t_object *>(class_getmethod_object(c, gensym("editobject")));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(object_attr_getsym(edit, gensym("label")), gensym("Open"));
}

TEST_F(Lifecycle, TheClassFactoryIsSharedPerNamespace) {
    t_object *p = makeEmpty();
    t_object *q = makeEmpty();
    // Asked before the namespace changes: at first the factory is the one bound to "#N".
    EXPECT_EQ(jpatcher_getclassfactory(p), gensym("#N")->s_thing);
    object_method(p, gensym("setclassnamespace"), gensym("vexo"));
    object_method(q, gensym("setclassnamespace"), gensym("vexo"));
    t_object *f = jpatcher_getclassfactory(p);
    ASSERT_NE(f, nullptr);
    // Two patchers in the same namespace must get the same object and not equal copies.
    EXPECT_EQ(jpatcher_getclassfactory(q), f);
    EXPECT_EQ(object_classname(f), gensym("jpatcher_classfactory"));
}

TEST_F(Lifecycle, FreeingTellsEveryViewBeforeAnyBoxGoes) {
    registerTestViewClass();
    t_object *p = patcherFromJson(patcherJson({objectBoxJson("obj-1", "ptest_obj A", 0, 0)}, {}));
    t_object *v1 = makeTestView(p);
    t_object *v2 = makeTestView(p);
    // Building the patcher and its views may log too; clearing here leaves only what freeing
    // causes.
    clearPatcherLog();
    object_free(p);
    // The close pass first, then the views, then the boxes (the view told
    // of the box's going would log it).
    std::vector<std::string> expected = {"A:freebang", "view:patchernotify free", "view:patchernotify free"};
    EXPECT_EQ(patcherLog(), expected);
    // The views outlive the patcher and are freed separately, so they must cope with it being
    // gone.
    freeTestView(v1);
    freeTestView(v2);
}

TEST_F(Lifecycle, AGlobalNameIsFoundUntilThePatcherGoes) {
    t_object *p = makeEmpty();
    object_attr_setsym(p, gensym("globalpatchername"), gensym("the_rack"));
    // The table is registered under a name and maps each global name to its patcher.
    auto *table = static_cast<t_hashtab *>(object_findregistered(gensym("nobox"), gensym("__pattr_marker_tab")));
    ASSERT_NE(table, nullptr);
    t_object *found = nullptr;
    // Zero means found here, so the later check for a non-zero result means the name has left the
    // table.
    EXPECT_EQ(hashtab_lookup(table, gensym("the_rack"), &found), 0);
    EXPECT_EQ(found, p);
    object_attr_setsym(p, gensym("globalpatchername"), gensym(""));
    EXPECT_NE(hashtab_lookup(table, gensym("the_rack"), &found), 0);
}

TEST_F(Lifecycle, AGlobalNameTakenByAnotherPatcherGetsTheFirstFreeNumber) {
    t_object *first = makeEmpty();
    t_object *second = makeEmpty();
    object_attr_setsym(first, gensym("globalpatchername"), gensym("unique_rack"));
    // A name held by the asking patcher itself does not count as taken.
    EXPECT_EQ(jpatcher_uniqueglobalname(first, gensym("unique_rack")), gensym("unique_rack")); // its own
    EXPECT_EQ(jpatcher_uniqueglobalname(second, gensym("unique_rack")), gensym("unique_rack[1]"));
    // The setter applies the same rule as the query, so the stored name differs from the one
    // requested.
    object_attr_setsym(second, gensym("globalpatchername"), gensym("unique_rack"));
    EXPECT_EQ(object_attr_getsym(second, gensym("globalpatchername")), gensym("unique_rack[1]"));
    // Both the plain name and number 1 are held now, so the search goes on to 2.
    EXPECT_EQ(jpatcher_uniqueglobalname(makeEmpty(), gensym("unique_rack")), gensym("unique_rack[2]"));
    // Once first gives up the plain name it is free again, and it is preferred although number 1
    // is still in use by second.
    object_attr_setsym(first, gensym("globalpatchername"), gensym("elsewhere"));
    EXPECT_EQ(jpatcher_uniqueglobalname(makeEmpty(), gensym("unique_rack")), gensym("unique_rack"));
}

TEST_F(Lifecycle, ReleasingTheLastHoldOnAContainerWithoutAFreeClockFreesIt) {
    t_object *p = makeEmpty();
    jpatcher_releasecollective(p); // holding none: nothing happens
    t_xpcoll *coll = xpcoll_new(gensym("released.tsf"), 0, nullptr, 0);
    ASSERT_NE(coll, nullptr);
    auto *asObject = reinterpret_cast<t_object *>(coll);
    // Hands the container to the patcher, whose hold is then the last one when it is released.
    object_method(p, gensym("setcoll"), asObject);
    ASSERT_EQ(jpatcher_get_collective(p), asObject);
    jpatcher_releasecollective(p);
    EXPECT_EQ(jpatcher_get_collective(p), nullptr);
    // The pointer may no longer be followed at this point; it only serves as the key for asking
    // whether the object is still alive.
    EXPECT_FALSE(tessel::object::isLiveObject(asObject));
}
