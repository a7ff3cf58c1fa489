// Object collections: lists that hold each text once, "recent" at most 20
// with a new text taking the first place, saved into the simple
// preferences once per burst of changes and read back from them, and the
// texts entered into object boxes recorded as the box's patcher's recent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_support.h"
#include "browser/object_collection.h"
#include "support/queue_drain.h"
#include "tessel/app/simpleprefs.h"
#include "tessel/browser/objectcollection.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"

using namespace tessel::browser;
using tessel::test::drainQueue;

namespace {

std::vector<std::string> listOf(const char *kind, const char *name, const char *list) {
    std::vector<std::string> out;
    for (t_symbol *s : objectcollection_list(objectcollection_findorcreate(gensym(kind), gensym(name)), gensym(list)))
        out.emplace_back(s->s_name);
    return out;
}

t_dictionary *stored() {
    t_object *d = nullptr;
    dictionary_getdictionary(simpleprefs_dictionary(), gensym("objectcollection"), &d);
    return reinterpret_cast<t_dictionary *>(d);
}

} // namespace

TEST(ObjectCollection, ATextIsHeldOnceAndEmptyTextsNever) {
    t_object *c = objectcollection_findorcreate(gensym("oc-test"), gensym("once"));
    EXPECT_EQ(objectcollection_findorcreate(gensym("oc-test"), gensym("once")), c);
    EXPECT_EQ(objectcollection_append(c, gensym("recent"), gensym("metro 100")), 1);
    EXPECT_EQ(objectcollection_append(c, gensym("recent"), gensym("metro 100")), 0);
    EXPECT_EQ(objectcollection_append(c, gensym("recent"), gensym("")), 0);
    EXPECT_EQ(listOf("oc-test", "once", "recent"), std::vector<std::string>{"metro 100"});

    // A change is saved once the main thread comes round; a duplicate saves
    // nothing again.
    objectcollection_addtext(gensym("oc-test"), gensym("saved"), gensym("favourites"), gensym("line"));
    drainQueue();
    t_dictionary *first = stored();
    ASSERT_NE(first, nullptr);
    objectcollection_addtext(gensym("oc-test"), gensym("saved"), gensym("favourites"), gensym("line"));
    objectcollection_addtext(gensym("oc-test"), gensym("saved"), gensym("favourites"), gensym(""));
    drainQueue();
    EXPECT_EQ(stored(), first);
}

TEST(ObjectCollection, RecentKeepsTwentyOtherListsGrow) {
    t_object *c = objectcollection_findorcreate(gensym("oc-test"), gensym("limits"));
    for (int i = 0; i < 25; ++i) {
        std::string text = "t" + std::to_string(i);
        objectcollection_append(c, gensym("recent"), gensym(text.c_str()));
        objectcollection_append(c, gensym("all"), gensym(text.c_str()));
    }
    std::vector<std::string> recent = listOf("oc-test", "limits", "recent");
    ASSERT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent[0], "t24"); // each new text took the first place
    EXPECT_EQ(recent[1], "t1");
    EXPECT_EQ(recent[19], "t19");
    EXPECT_EQ(listOf("oc-test", "limits", "all").size(), 25u);
}

TEST(ObjectCollection, StoredCollectionsComeBackInTheirOrder) {
    objectcollection_addtext(gensym("oc-test"), gensym("kept"), gensym("recent"), gensym("b"));
    objectcollection_addtext(gensym("oc-test"), gensym("kept"), gensym("recent"), gensym("a"));
    drainQueue();
    t_dictionary *d = stored();
    ASSERT_NE(d, nullptr);
    t_object *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("oc-test|kept"), &inner), 0);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(reinterpret_cast<t_dictionary *>(inner), gensym("recent"), &ac, &av), 0);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av), gensym("b"));

    // As at the next start: a stored collection the run has not made yet,
    // a value that is no list, and a key without "|".
    t_dictionary *restart = dictionary_newfromjson(
        R"({"oc-test|restarted": {"recent": ["z", "y", "x"], "bad": 3}, "nobar": {"recent": ["q"]}})");
    ASSERT_NE(restart, nullptr);
    dictionary_deleteentry(simpleprefs_dictionary(), gensym("objectcollection"));
    dictionary_appenddictionary(simpleprefs_dictionary(), gensym("objectcollection"), reinterpret_cast<t_object *>(restart));
    objectcollection_loadstored();
    EXPECT_EQ(listOf("oc-test", "restarted", "recent"), (std::vector<std::string>{"z", "y", "x"}));
    EXPECT_TRUE(listOf("oc-test", "restarted", "bad").empty());
}

// The text entered into an object box joins the recent list of its
// patcher's class namespace; a box's own text through the exported call.
TEST(ObjectCollection, TextsEnteredIntoObjectBoxes) {
    auto *patcher = tessel::test::patcherWithSettings("@defrect 0 0 200 200");
    ASSERT_NE(patcher, nullptr);
    t_object *box = newobject_sprintf(patcher, "@tesselclass newobj @patching_rect 10 10 80 20 @text \"print hello\"");
    ASSERT_NE(box, nullptr);
    objectcollection_addobject(gensym("oc-test"), gensym("typed"), box);
    EXPECT_EQ(listOf("oc-test", "print", "typed"), std::vector<std::string>{"print hello"});
    object_method(box, gensym("enter"));
    std::vector<std::string> recent = listOf("box", "newobj", "recent");
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent.back(), "print hello");
    object_free(patcher);
}
