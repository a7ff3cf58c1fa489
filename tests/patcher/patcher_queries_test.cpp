// The patcher's small queries: downstream boxes, nearest neighbours,
// toolbar items, box selection before and after the first view, enabling
// objects, pasting another patcher, and the direct queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "patcher/style.h"
#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/queries.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;

namespace {

std::vector<std::string> enabled;

// "query_node outer" holds a subpatcher with a "query_node inner"; both
// log "enable".
struct QueryNode {
    t_object ob;
    void *obex;
    t_symbol *label;
    // Built only for the label "outer" and owned by this node, which frees it in queryNodeFree.
    t_object *sub;
};
t_class *queryNodeClass = nullptr;
void *queryNodeNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // Nodes other than "outer" don't set sub, so queryNodeFree and queryNodeSubpatcher count on
    // object_alloc to return zeroed memory.
    auto *x = static_cast<QueryNode *>(object_alloc(queryNodeClass));
    x->label = argc > 0 ? atom_getsym(argv) : gensym("?");
    // Symbols are unique per name, so comparing pointers compares names. Building the subpatcher
    // runs this constructor again for "inner", which makes no subpatcher, so the nesting stops at
    // one level.
    if (x->label == gensym("outer")) x->sub = patcherFromJson(patcherJson({objectBoxJson("i", "query_node inner", 0, 0)}, {}));
    return x;
}
void queryNodeFree(QueryNode *x) {
    if (x->sub) object_free(x->sub);
}
void *queryNodeEnable(QueryNode *x, t_atom_long on) {
    enabled.push_back(std::string(x->label->s_name) + " " + std::to_string(on));
    return nullptr;
}
// A null result means there is no subpatcher at that index: "outer" answers for index 0 alone,
// "inner" for none.
void *queryNodeSubpatcher(QueryNode *x, t_atom_long index, void *) { return index == 0 ? x->sub : nullptr; }
// Does nothing when the class exists. It must run before a patcher with "query_node" boxes is
// read, and it registers in the "box" namespace so that object boxes can create the class from
// their text.
void registerQueryNode() {
    if (queryNodeClass) return;
    queryNodeClass = class_new("query_node", reinterpret_cast<method>(queryNodeNew), reinterpret_cast<method>(queryNodeFree),
                               int32_t(sizeof(QueryNode)), nullptr, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(queryNodeClass, int32_t(offsetof(QueryNode, obex)));
    class_addmethod(queryNodeClass, reinterpret_cast<method>(queryNodeEnable), "enable", ATOMTYPE_CANT, 0);
    class_addmethod(queryNodeClass, reinterpret_cast<method>(queryNodeSubpatcher), "subpatcher", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), queryNodeClass);
}

class PatcherQueries : public PatcherTest {
protected:
    t_object *box(t_object *p, const char *id) { return jpatcher_getboxbyid(p, gensym(id)); }
    // Takes over the array: it is freed here once the ids are copied out, so the caller must not
    // touch av afterwards. A count of -1 or 0 gives an empty result.
    std::vector<std::string> ids(t_atom_long ac, t_atom *av) {
        std::vector<std::string> out;
        for (t_atom_long i = 0; i < ac; ++i) out.push_back(object_attr_getsym(atom_getobj(av + i), gensym("id"))->s_name);
        sysmem_freeptr(av);
        return out;
    }
    std::vector<std::string> findconnected(t_object *p, std::vector<const char *> given) {
        std::vector<t_atom> in(given.size());
        for (size_t i = 0; i < given.size(); ++i) atom_setobj(&in[i], box(p, given[i]));
        t_atom_long ac = -1;
        t_atom *av = nullptr;
        object_method(p, gensym("findconnected"), reinterpret_cast<void *>(t_atom_long(in.size())), in.data(), &ac, &av);
        return ids(ac, av);
    }
    // The ids of the boxes in the patcher's list order that are among the given.
    std::vector<std::string> inBoxOrder(t_object *p, std::set<std::string> among) {
        // Reading the order from the patcher keeps the tests independent of whether the list
        // follows the order of the boxes in the JSON.
        std::vector<std::string> out;
        t_linklist *boxes = asPatcher(p)->boxes;
        for (t_atom_long i = 0; i < linklist_getsize(boxes); ++i) {
            std::string id = object_attr_getsym(linklist_getindex(boxes, i), gensym("id"))->s_name;
            if (among.count(id)) out.push_back(id);
        }
        return out;
    }
    // A null list and an empty one both give an empty result, so the tests don't depend on when
    // the patcher creates its lists.
    std::vector<std::string> toolbar(t_linklist *list) {
        std::vector<std::string> out;
        for (t_atom_long i = 0; list && i < linklist_getsize(list); ++i)
            out.push_back(static_cast<t_symbol *>(linklist_getindex(list, i))->s_name);
        return out;
    }
};

} // namespace

// The cords run from a to b to c, and d has none. The answer includes the given boxes themselves:
// "a" yields a, b and c, while "d" and "b" yield b, c and d in list order, not in the order asked.
TEST_F(PatcherQueries, FindconnectedFollowsCordsDownstreamInBoxOrder) {
    t_object *p = make(patcherJson({boxJson("a", "ptest_ui", 0, 0), boxJson("b", "ptest_ui", 0, 50),
                                    boxJson("c", "ptest_ui", 0, 100), boxJson("d", "ptest_ui", 90, 0)},
                                   {cordJson("a", 0, "b", 0), cordJson("b", 0, "c", 0)}));
    EXPECT_EQ(findconnected(p, {"a"}), inBoxOrder(p, {"a", "b", "c"}));
    EXPECT_EQ(findconnected(p, {"c"}), std::vector<std::string>{"c"}) << "cords are followed source to destination";
    EXPECT_EQ(findconnected(p, {"d", "b"}), inBoxOrder(p, {"b", "c", "d"}));
    // In a loop, a box already reached must not be followed again: starting at b, the query has to
    // end with a and b once each.
    t_object *cycle = make(patcherJson({boxJson("a", "ptest_ui", 0, 0), boxJson("b", "ptest_ui", 0, 50)},
                                       {cordJson("a", 0, "b", 0), cordJson("b", 0, "a", 0)}));
    EXPECT_EQ(findconnected(cycle, {"b"}), inBoxOrder(cycle, {"a", "b"}));
}

TEST_F(PatcherQueries, GetneighborsKeepsTheNearestBelowTheBoxAndSkipsExcludedClasses) {
    // From the bottom centre of "from" (25, 22): distances 10, 30 and 20.
    t_object *p = make(patcherJson({boxJson("from", "ptest_ui", 0, 0), boxJson("d10", "ptest_ui", 0, 32),
                                    boxJson("d30", "ptest_ui", 0, 52), boxJson("d20", "ptest_ui", 0, 42)},
                                   {}));
    // exclude is taken by value, so the closing empty symbol is added to a copy. The list is
    // passed without a count, so that symbol is what marks its end.
    auto neighbours = [&](t_atom_long max, std::vector<t_symbol *> exclude) {
        exclude.push_back(gensym(""));
        t_atom_long ac = -1;
        t_atom *av = nullptr;
        object_method(p, gensym("getneighbors"), box(p, "from"), reinterpret_cast<void *>(t_atom_long(0)),
                      reinterpret_cast<void *>(max), exclude.data(), &ac, &av);
        std::vector<std::string> got = ids(ac, av);
        // A set, because the test checks which boxes are chosen, not their order.
        return std::set<std::string>(got.begin(), got.end());
    };
    // The box tops at 32 and 42 lie 10 and 20 below 22, so they fill the two places; d30 at 52
    // drops out although it comes before d20 in the patcher.
    EXPECT_EQ(neighbours(2, {}), (std::set<std::string>{"d10", "d20"}));
    EXPECT_EQ(neighbours(5, {}), (std::set<std::string>{"d10", "d20", "d30"}));
    EXPECT_EQ(neighbours(2, {gensym("ptest_ui")}), std::set<std::string>{});
}

TEST_F(PatcherQueries, ToolbarItemsLeaveTheOtherListBeforeJoiningTheirOwn) {
    t_object *p = makeEmpty();
    t_jpatcher *x = asPatcher(p);
    object_method(p, gensym("excludetoolbaritem"), gensym("zoom"));
    EXPECT_EQ(toolbar(x->toolbarexclusions), std::vector<std::string>{"zoom"});
    // The first include only takes the item off the exclusions. The second and third find no
    // exclusion and each add an entry, so duplicates stay and "zoom" is listed twice.
    object_method(p, gensym("includetoolbaritem"), gensym("zoom"));
    EXPECT_EQ(toolbar(x->toolbarexclusions), std::vector<std::string>{});
    EXPECT_EQ(toolbar(x->toolbaradditions), std::vector<std::string>{}) << "only the exclusion went";
    object_method(p, gensym("includetoolbaritem"), gensym("zoom"));
    object_method(p, gensym("includetoolbaritem"), gensym("zoom"));
    EXPECT_EQ(toolbar(x->toolbaradditions), (std::vector<std::string>{"zoom", "zoom"}));
}

TEST_F(PatcherQueries, SelectboxBeforeTheFirstViewWaitsAndBadArgumentsChangeNothing) {
    registerTestViewClass();
    t_object *p = make(patcherJson({boxJson("a", "ptest_ui", 0, 0)}, {}));
    // Three bad calls follow: a number, no argument at all, and an id that no box has. None of
    // them may leave a pending selection.
    t_atom bad[2];
    atom_setlong(bad, 3);
    object_method_typed(p, gensym("selectbox"), 1, bad, nullptr);
    object_method_typed(p, gensym("selectbox"), 0, nullptr, nullptr);
    atom_setsym(bad + 1, gensym("nobox"));
    object_method_typed(p, gensym("selectbox"), 1, bad + 1, nullptr);
    EXPECT_EQ(asPatcher(p)->pendingselection, nullptr);
    t_atom id;
    atom_setsym(&id, gensym("a"));
    object_method_typed(p, gensym("selectbox"), 1, &id, nullptr);
    ASSERT_NE(asPatcher(p)->pendingselection, nullptr);
    // Cleared just before "vis", so the filtered log holds what the first view is told: to edit
    // box a, then to highlight the region 0 -1.
    clearPatcherLog();
    object_method(p, gensym("vis"));
    std::vector<std::string> edits;
    for (const std::string &line : patcherLog())
        if (line.find("editbox") != std::string::npos) edits.push_back(line);
    EXPECT_EQ(edits, (std::vector<std::string>{"view:begineditbox a", "view:seteditboxhighlightedregion 0 -1"}));
}

TEST_F(PatcherQueries, PastefrompatcherCopiesBoxesAndCords) {
    t_object *from = make(patcherJson({boxJson("a", "ptest_ui", 0, 0), boxJson("b", "ptest_ui", 0, 50)},
                                      {cordJson("a", 0, "b", 0)}));
    t_object *into = makeEmpty();
    object_method(into, gensym("pastefrompatcher"), from);
    EXPECT_EQ(linklist_getsize(asPatcher(into)->boxes), 2);
    EXPECT_EQ(linklist_getsize(asPatcher(into)->lines), 1);
    EXPECT_EQ(linklist_getsize(asPatcher(from)->boxes), 2);
}

TEST_F(PatcherQueries, DirectQueries) {
    t_object *p = makeEmpty();
    EXPECT_EQ(jpatcher_findbypatcherid(asPatcher(p)->patcherid), p);
    EXPECT_EQ(jpatcher_findbypatcherid(gensym("pat-none")), nullptr);
    EXPECT_EQ(jpatcher_closeblockedbystack(p), 0) << "outside any message";

    t_jrgba c{0.1, 0.2, 0.3, 0.4};
    jpatcher_getdefaultcolor(p, gensym("nosuchcolor"), &c);
    EXPECT_DOUBLE_EQ(c.alpha, 0.4) << "no default: the colour is left";
    t_object *defaults = emptyPatcher();
    // The attribute's name is the asked name with "jpatcher_" in front: a query for "testcolor"
    // finds this one.
    object_addattr_parse(defaults, "jpatcher_testcolor", gensym("float64"), 0, "0.5 0.6 0.7 0.8");
    object_obex_store(p, gensym("defaults"), defaults);
    jpatcher_getdefaultcolor(p, gensym("testcolor"), &c);
    EXPECT_DOUBLE_EQ(c.red, 0.5);
    EXPECT_DOUBLE_EQ(c.alpha, 0.8);
    // Taken out of the patcher's store before it is freed below, so the patcher is not left with a
    // dead pointer.
    object_obex_chuck(p, gensym("defaults"));
    object_free(defaults);

    t_dictionary *blue = dictionaryFromJson(R"({"name": "blue", "default": {"bgcolor": [0.0, 0.0, 1.0, 1.0]}})");
    tessel::patcher::style_addtotable(p, blue, nullptr);
    t_atom a;
    // 9 is a marker: an unknown style must leave it in the atom, while the known one replaces it
    // with a dictionary object.
    atom_setlong(&a, 9);
    jpatcher_styleentry(p, gensym("green"), &a);
    EXPECT_EQ(atom_getlong(&a), 9) << "no such style: the atom is left";
    jpatcher_styleentry(p, gensym("blue"), &a);
    ASSERT_EQ(a.a_type, ATOMTYPE_OBJ);
    auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(&a));
    // "name" first, then the style's own form.
    const std::string json = jsonOf(entry);
    EXPECT_LT(json.find("\"name\""), json.find("\"default\"")) << json;
    t_object *values = nullptr;
    ASSERT_EQ(dictionary_getdictionary(entry, gensym("default"), &values), KERNEL_ERR_NONE) << json;
    EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(values), gensym("bgcolor"))) << json;
    // The entry handed out is the caller's to free, separately from the dictionary that was given
    // to the style table.
    object_free(entry);
    object_free(blue);
}

TEST_F(PatcherQueries, SetrockEnablesEveryObjectAndSubpatchersOnlyWhenDeep) {
    registerQueryNode();
    t_object *p = make(patcherJson({objectBoxJson("o", "query_node outer", 0, 0), boxJson("u", "ptest_ui", 0, 50)}, {}));
    // The first atom is the value given to "enable", the second tells whether subpatchers are
    // visited. With 1 and 0 the log is "outer 1"; with 0 and 1 it is "outer 0" then "inner 0", the
    // parent first.
    t_atom av[2];
    atom_setlong(av, 1);
    atom_setlong(av + 1, 0);
    enabled.clear();
    object_method(p, gensym("setrock"), nullptr, av);
    EXPECT_EQ(enabled, std::vector<std::string>{"outer 1"}) << "a box without an object is skipped";
    atom_setlong(av, 0);
    atom_setlong(av + 1, 1);
    enabled.clear();
    object_method(p, gensym("setrock"), nullptr, av);
    EXPECT_EQ(enabled, (std::vector<std::string>{"outer 0", "inner 0"}));
}
