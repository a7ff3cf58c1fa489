// Editing support: cord-update batches postpone and nest, errors are
// dismissed oldest first, links reach only the allowed selectors, the
// context menu names an abstraction's original, and find searches classes,
// texts and varnames down through subpatchers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "patcher/patcher_record.h"
#include "patcher/patcher_services.h"
#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcher/resolve.h"
#include "tessel/patcher/transactions.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;

namespace {

// An object holding one subpatcher, the one the test put in place before
// making it.
t_object *nextInner = nullptr;
struct Holder {
    t_object ob;
    t_object *patcher;
};
t_class *holderClass = nullptr;
void *holderNew(t_symbol *, t_atom_long, t_atom *) {
    auto *h = static_cast<Holder *>(object_alloc(holderClass));
    // Takes the waiting patcher and empties the slot, so a second holder made without refilling
    // nextInner holds null instead of sharing a patcher that both would free.
    h->patcher = nextInner;
    nextInner = nullptr;
    return h;
}
void holderFree(Holder *h) {
    // The holder owns its subpatcher. One made while nextInner was null holds nothing, so there is
    // nothing to free.
    if (h->patcher) object_free(h->patcher);
}
// Index 0 gives the held patcher, which may be null; any other index gives null, so an object has
// at most one subpatcher here.
void *holderSubpatcher(Holder *h, t_atom_long index, void *) { return index == 0 ? h->patcher : nullptr; }

class Transactions : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        registerTestViewClass();
        // The class pointer is static and outlives the fixture, so the class is made and
        // registered for the first test and reused by the later ones.
        if (!holderClass) {
            holderClass = class_new("ptest_tx_holder", reinterpret_cast<method>(holderNew),
                                    reinterpret_cast<method>(holderFree), int32_t(sizeof(Holder)), nullptr, ATOMTYPE_GIMME, 0);
            class_addmethod(holderClass, reinterpret_cast<method>(holderSubpatcher), "subpatcher", ATOMTYPE_CANT, 0);
            class_register(gensym("box"), holderClass);
        }
    }
    t_object *box(t_object *p, const char *id) { return jpatcher_getboxbyid(p, gensym(id)); }
    // Gives the cord from the box a first midpoint aligned under its outlet.
    void alignCordFrom(t_object *p, const char *id) {
        // The named box needs an outgoing cord, because the result of cordFrom is used without a
        // check.
        t_object *l = cordFrom(p, id);
        double sx = 0, sy = 0;
        jpatchline_startpoint(l, &sx, &sy);
        t_atom mid[4];
        // The atoms are x, y, x, y. With an outlet at (10, 20) they are 12, 60, 90, 60. The first
        // x is 2 off the outlet, so followed(), which needs equality, turns true only after a cord
        // update has rewritten that point.
        for (int i = 0; i < 4; ++i) atom_setfloat(mid + i, i == 0 ? sx + 2 : i == 2 ? sx + 80 : sy + 40);
        object_attr_setvalueof(l, gensym("midpoints"), 4, mid);
    }
    t_object *cordFrom(t_object *p, const char *id) {
        // Gives the first cord in list order whose source is the box, or null when none leaves it;
        // a second cord from the same box would not be seen.
        for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
            if (jpatchline_get_box1(l) == box(p, id)) return l;
        return nullptr;
    }
    // Whether the cord's first midpoint is still under its outlet.
    bool followed(t_object *p, const char *id) {
        t_object *l = cordFrom(p, id);
        double sx = 0, sy = 0;
        jpatchline_startpoint(l, &sx, &sy);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(l, gensym("midpoints"), &ac, &av);
        // The comparison has no tolerance: an updated midpoint must carry the very x of the start
        // point. A cord without midpoints gives ac 0 and counts as not followed, and av is then
        // not read.
        bool same = ac > 0 && atom_getfloat(av) == sx;
        sysmem_freeptr(av);
        return same;
    }
    void moveRight(t_object *p, const char *id) {
        t_rect r{};
        jbox_get_patching_rect(box(p, id), &r);
        // The rectangle is read first and only x is changed, so the box keeps its row and size and
        // the cord's start moves 30 to the right.
        r.x += 30;
        jbox_set_patching_rect(box(p, id), &r);
    }
};

} // namespace

TEST_F(Transactions, NestedBatchesUpdateCordsAtTheirOwnEnd) {
    // Three separate pairs of boxes, so that each cord is moved at a different stage: a in the
    // outer batch, c in the inner one, e after the inner end.
    t_object *p = make(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0), objectBoxJson("b", "ptest_obj B", 0, 200),
                                    objectBoxJson("c", "ptest_obj C", 200, 0), objectBoxJson("d", "ptest_obj D", 200, 200),
                                    objectBoxJson("e", "ptest_obj E", 400, 0), objectBoxJson("f", "ptest_obj F", 400, 200)},
                                   {cordJson("a", 0, "b", 0), cordJson("c", 0, "d", 0), cordJson("e", 0, "f", 0)}));
    for (const char *id : {"a", "c", "e"}) alignCordFrom(p, id);
    jpatcher_deferlineupdates_begin(p);
    moveRight(p, "a");
    EXPECT_FALSE(followed(p, "a")) << "postponed while the batch is open";
    jpatcher_deferlineupdates_begin(p);
    moveRight(p, "c");
    jpatcher_deferlineupdates_end(p);
    EXPECT_TRUE(followed(p, "c")) << "moved in the inner batch: updated at its end";
    EXPECT_FALSE(followed(p, "a")) << "moved in the outer batch: still waiting";
    // The outer batch is still open here, yet this move is expected to update its cord
    // immediately: ending the inner batch does not bring postponement back for later moves, it
    // only leaves the earlier ones waiting.
    moveRight(p, "e");
    EXPECT_TRUE(followed(p, "e")) << "after the inner end moves update at once";
    jpatcher_deferlineupdates_end(p);
    EXPECT_TRUE(followed(p, "a"));
    // Both batches have ended, so no temporary mark may be left behind on the patcher.
    EXPECT_EQ(asPatcher(p)->tempmark, 0);
}

TEST_F(Transactions, ErrorsAreListedOnceAndDismissedOldestFirst) {
    t_object *p = makeEmpty();
    t_object *view = makeTestView(p);
    (void)view;
    jpatcher_postobtrusiveerror(p, nullptr, "first", nullptr, 0, nullptr, nullptr, nullptr);
    jpatcher_postobtrusiveerror(p, nullptr, "first", nullptr, 0, nullptr, nullptr, nullptr);
    jpatcher_postobtrusiveerror(p, nullptr, "second", nullptr, 0, nullptr, nullptr, nullptr);
    // Three posts leave two pending, because the second repeats the first one's text with the same
    // null arguments.
    EXPECT_EQ(tessel::patcher::pendingObtrusiveErrors(p), 2);
    clearPatcherLog();
    jpatcher_error_dismissfirst(p);
    EXPECT_EQ(tessel::patcher::pendingObtrusiveErrors(p), 1);
    jpatcher_error_dismissall(p);
    EXPECT_EQ(tessel::patcher::pendingObtrusiveErrors(p), 0);
    // The list is already empty; dismissing once more has to return without effect.
    jpatcher_error_dismissfirst(p);
}

TEST_F(Transactions, LinksReachOnlyTheAllowedSelectors) {
    struct Case {
        const char *link;
        // The console text expected for a refused link; null means the console has to stay empty.
        const char *posted;
    };
    const Case cases[] = {
        {"tessel:quit", "link not allowed: quit"},
        {"tessel:launchbrowser", "link not allowed: launchbrowser"},
        {"http://example.org", nullptr},
    };
    for (const Case &c : cases) {
        // A new capture for each case, so that a message from one link cannot satisfy the check
        // for the next.
        ConsoleCapture console;
        jpatcher_error_followlink(c.link);
        if (c.posted) {
            EXPECT_TRUE(console.mentions(c.posted)) << c.link;
        } else {
            EXPECT_TRUE(console.entries().empty()) << c.link;
        }
    }
    // A null link has nothing to follow, and the call only has to return.
    jpatcher_error_followlink(nullptr);
}

TEST_F(Transactions, TheContextMenuOffersTheOriginalOfAnAbstraction) {
    t_object *outer = make(patcherJson({objectBoxJson("holder", "ptest_obj H", 0, 0)}, {}));
    t_object *p = makeEmpty();
    t_jpatcher *x = asPatcher(p);
    // The box, the abstraction flag and the name are written straight into the record, so the
    // patcher looks like an abstraction shown in a box without any file being loaded.
    x->box = box(outer, "holder");
    x->abstraction = 1;
    // The doubled brackets belong to the stored name only; the menu text checked below shows the
    // name without them.
    x->name = gensym("[[filter.tesselpat]]");
    t_atom_long index = 0;
    t_symbol *items[2] = {nullptr, nullptr};
    // The index goes in as 0 and comes back as the number of items added, here 1, with the item's
    // text in the matching slot of the array.
    object_method(p, gensym("contextmenu"), &index, items);
    EXPECT_EQ(index, 1);
    ASSERT_NE(items[0], nullptr);
    EXPECT_STREQ(items[0]->s_name, "Open Original \"filter.tesselpat\"");
    // Without a box the same patcher no longer qualifies. The index and the slot are reset first
    // because the message writes through both.
    x->box = nullptr;
    index = 0;
    items[0] = nullptr;
    object_method(p, gensym("contextmenu"), &index, items);
    EXPECT_EQ(items[0], nullptr) << "a patcher not shown in a box offers nothing";
}

TEST_F(Transactions, FindMatchesByFlagsAndCountsSubpatcherMatches) {
    // Has to be set before make(), since the holder in box "sub" takes it while the outer patcher
    // is being built.
    nextInner = patcherFromJson(patcherJson({objectBoxJson("i1", "ptest_obj gain", 0, 0)}, {}));
    t_object *p = make(patcherJson({objectBoxJson("t1", "ptest_obj gain", 0, 0), objectBoxJson("t2", "ptest_obj Gainer", 0, 50),
                                    boxJson("t3", "newobj", 0, 100, "\"text\": \"ptest_obj other\", \"varname\": \"GAIN\""),
                                    objectBoxJson("sub", "ptest_tx_holder", 0, 150)},
                                   {}));
    t_object *inner = jbox_firstsubpatcher(box(p, "sub"));
    ASSERT_NE(inner, nullptr);
    struct Case {
        const char *text;
        t_atom_long flags;
        std::vector<std::string> ids;
        // Matches expected inside the subpatcher; 0 means that the subpatcher is not reported at
        // all, not that it is reported with a zero.
        t_atom_long subMatches;
    };
    // Ignoring case, "GAIN" is found in the texts of t1, t2 and the inner i1; t3 has it only as a
    // varname. Case-sensitive, no text has it in capitals. The whole-text search drops t2, whose
    // text is longer. An empty text matches nothing instead of everything.
    const Case cases[] = {
        {"GAIN", JPATCHER_FIND_TEXT, {"t1", "t2"}, 1},
        {"GAIN", JPATCHER_FIND_TEXT | JPATCHER_FIND_CASESENSITIVE, {}, 0},
        {"ptest_obj gain", JPATCHER_FIND_TEXT | JPATCHER_FIND_WHOLE, {"t1"}, 1},
        {"gain", JPATCHER_FIND_VARNAME, {"t3"}, 0},
        {"ptest_tx", JPATCHER_FIND_CLASS, {"sub"}, 0},
        {"", JPATCHER_FIND_TEXT, {}, 0},
    };
    for (const Case &c : cases) {
        // Counts start at -1, a value no search gives, so a count left unwritten shows up in the
        // checks.
        t_atom_long n = -1, sn = -1;
        t_atom *av = nullptr, *sv = nullptr;
        ASSERT_EQ(jpatcher_find(p, c.text, c.flags, &n, &av, &sn, &sv), KERNEL_ERR_NONE);
        std::vector<std::string> ids;
        for (t_atom_long i = 0; i < n; ++i) ids.push_back(atom_getsym(av + i)->s_name);
        // Only the set of matches is checked, so the ids are sorted to remove any dependence on
        // the order in which boxes are walked.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << c.text << " " << c.flags;
        EXPECT_EQ(sn, c.subMatches ? 1 : 0) << c.text;
        if (sn == 1) {
            // Each reported subpatcher takes two atoms: its id symbol, then the number of matches
            // in it.
            EXPECT_EQ(atom_getsym(sv), asPatcher(inner)->patcherid);
            EXPECT_EQ(atom_getlong(sv + 1), c.subMatches);
        }
        sysmem_freeptr(av);
        sysmem_freeptr(sv);
    }
    t_atom_long n = 0;
    t_atom *av = nullptr;
    // The outputs for subpatcher matches are not optional: passing null for them gives an error
    // instead of a search of the top level alone.
    EXPECT_EQ(jpatcher_find(p, "x", JPATCHER_FIND_TEXT, &n, &av, nullptr, nullptr), KERNEL_ERR_GENERIC);
}

TEST_F(Transactions, FindCountsAMatchForTheSubpatcherThatHoldsIt) {
    // The tree is built from the bottom up, because each holder picks up its patcher while it is
    // being made. Making middle lets m2 take the deepest patcher and empties the slot, which can
    // then be filled with middle for the outer patcher.
    nextInner = patcherFromJson(patcherJson({objectBoxJson("d1", "ptest_obj deep", 0, 0)}, {}));
    t_object *middle = patcherFromJson(patcherJson(
        {objectBoxJson("m1", "ptest_obj deep", 0, 0), objectBoxJson("m2", "ptest_tx_holder", 0, 50)}, {}));
    nextInner = middle;
    t_object *p = make(patcherJson({objectBoxJson("sub", "ptest_tx_holder", 0, 0)}, {}));
    t_object *lower = jbox_firstsubpatcher(jpatcher_getboxbyid(middle, gensym("m2")));
    ASSERT_EQ(jbox_firstsubpatcher(box(p, "sub")), middle);
    ASSERT_NE(lower, nullptr);
    t_atom_long n = -1, sn = -1;
    t_atom *av = nullptr, *sv = nullptr;
    ASSERT_EQ(jpatcher_find(p, "deep", JPATCHER_FIND_TEXT, &n, &av, &sn, &sv), KERNEL_ERR_NONE);
    // The only box of the outer patcher has the text "ptest_tx_holder", so every match lies
    // further down.
    EXPECT_EQ(n, 0);
    std::map<t_symbol *, t_atom_long> counts;
    // Entry i sits at atoms 2i and 2i + 1, so entry 1 is read from sv[2] and sv[3]. The map makes
    // the order of the entries irrelevant.
    for (t_atom_long i = 0; i < sn; ++i) counts[atom_getsym(sv + 2 * i)] = atom_getlong(sv + 2 * i + 1);
    // The match in the deepest patcher is credited to that patcher alone: middle counts 1 for its
    // own m1, not 2.
    EXPECT_EQ(counts, (std::map<t_symbol *, t_atom_long>{{asPatcher(middle)->patcherid, 1}, {asPatcher(lower)->patcherid, 1}}));
    sysmem_freeptr(av);
    sysmem_freeptr(sv);
}

TEST_F(Transactions, AContextMenuChoiceForAPatcherThatNoLongerQualifiesDoesNothing) {
    t_object *outer = make(patcherJson({objectBoxJson("holder", "ptest_obj H", 0, 0)}, {}));
    t_object *p = makeEmpty();
    asPatcher(p)->box = box(outer, "holder"); // a box that does not show its patcher in place
    const size_t views = testViews().size();
    // The index goes in as 2, standing for a choice, where the earlier test passes 0 to have the
    // items filled in.
    t_atom_long index = 2;
    t_symbol *items[2] = {nullptr, nullptr};
    object_method(p, gensym("contextmenu"), &index, items);
    EXPECT_EQ(testViews().size(), views) << "no new view of the patcher";
    // The link was made by hand, so it is taken away again before p and the outer patcher are
    // cleaned up.
    asPatcher(p)->box = nullptr;
}
