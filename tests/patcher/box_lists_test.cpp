// Box-list operations: attribute queries keep or drop boxes, the nearest
// box is the frontmost under the point or the closest, exclusion and depth
// sorting use temporary marks, and the box in a direction prefers overlap.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// Both names resolve through ids: box() asks the patcher for a box by its id, and atoms() wraps
// such boxes as object atoms, the array form that the box-list functions take together with a
// count.
class BoxLists : public PatcherTest {
protected:
    // a (0, 0), b (100, 0), c (0, 100), d (25, 5) over a; all 50 x 22.
    t_object *grid() {
        return make(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0), objectBoxJson("b", "ptest_obj B", 100, 0),
                                 objectBoxJson("c", "ptest_obj C", 0, 100), objectBoxJson("d", "ptest_obj D", 25, 5)},
                                {}));
    }
    t_object *box(t_object *p, const char *id) { return jpatcher_getboxbyid(p, gensym(id)); }
    // The order of the ids becomes the order of the list. The list functions below rewrite the
    // array in place, so a test that needs the full list again builds a new one from the ids.
    std::vector<t_atom> atoms(t_object *p, std::vector<const char *> ids) {
        std::vector<t_atom> out;
        for (const char *id : ids) {
            t_atom a;
            atom_setobj(&a, box(p, id));
            out.push_back(a);
        }
        return out;
    }
};

} // namespace

TEST_F(BoxLists, AttributeQueriesKeepOrDropBoxes) {
    t_object *p = grid();
    t_object *b = box(p, "b");
    t_atom rect[4], one, sym;
    // Fills rect with {100, 0, 50, 22}, which is exactly the patching rect of box b.
    for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, i == 0 ? 100.0 : i == 1 ? 0.0 : i == 2 ? 50.0 : 22.0);
    atom_setlong(&one, 0);
    atom_setsym(&sym, gensym("x"));
    struct Case {
        const char *attr;
        int32_t op, negate, count;
        t_atom *values;
        t_atom_long expected;
        const char *posted;
    };
    // A result of -1 keeps the box and 0 drops it. Three values against a four-value rect can't be
    // equal, so the second row drops b and the third, negated, keeps it. Negation doesn't rescue a
    // missing attribute: the last row still gives 0.
    const Case cases[] = {
        {"patching_rect", 0, 0, 4, rect, -1, nullptr},
        {"patching_rect", 0, 0, 3, rect, 0, nullptr},
        {"patching_rect", 0, 1, 3, rect, -1, nullptr},
        {"hidden", 1, 0, 1, &one, -1, nullptr}, // 0 is not less than 0
        {"hidden", -1, 0, 1, &one, 0, nullptr},
        {"varname", -1, 0, 1, &sym, 0, "jpatcher_queryattr: not meaningful on this data type"},
        {"patching_rect", 1, 0, 4, rect, -1, "jpatcher_queryattr: can't test array attr in this way"}, // "not less" inverts
        {"hidden", 5, 0, 1, &one, 0, "jpatcher_queryattr: unknown attr_op"},
        {"no_such_attr", 0, 1, 0, nullptr, 0, nullptr},
    };
    for (const Case &c : cases) {
        // Each row gets its own capture, so a message posted by an earlier row can't satisfy a
        // later one.
        ConsoleCapture console;
        t_patcher_attrquery q{gensym(c.attr), c.op, c.negate, c.count, c.values};
        EXPECT_EQ(jpatcher_queryattr(b, &q), c.expected) << c.attr << " " << c.op;
        if (c.posted) {
            EXPECT_TRUE(console.contains(c.posted)) << c.posted;
        }
    }
}

TEST_F(BoxLists, TheNearestBoxIsTheFrontmostUnderThePointOrTheClosest) {
    t_object *p = grid();
    // The point (30, 10) lies in both a (x 0 to 50, y 0 to 22) and d (x 25 to 75, y 5 to 27), so
    // the stacking order decides the answer. Raising d makes that answer definite.
    jbox_movetofront(box(p, "d"));
    std::vector<t_atom> all = atoms(p, {"a", "b", "c", "d"});
    struct Case {
        double x, y;
        const char *expected;
    };
    // The last three points lie outside all the boxes. For (75, 60), the bottom edge of d at y 27
    // is 33 away, while the nearest corners of b and c are about 45 and 47 away, so d wins.
    const Case cases[] = {{30, 10, "d"}, {5, 5, "a"}, {75, 10, "d"}, {140, 60, "b"}, {10, 90, "c"}, {75, 60, "d"}};
    for (const Case &c : cases) {
        t_object *got = nullptr;
        ASSERT_EQ(jpatcher_boxlist_nearestbox(p, nullptr, c.x, c.y, int32_t(all.size()), all.data(), &got), KERNEL_ERR_NONE);
        EXPECT_EQ(got, box(p, c.expected)) << c.x << " " << c.y;
    }
    // Without a place for the result the call reports an error, even though the list itself is
    // valid.
    EXPECT_EQ(jpatcher_boxlist_nearestbox(p, nullptr, 0, 0, 4, all.data(), nullptr), KERNEL_ERR_GENERIC);
}

TEST_F(BoxLists, ExcludeSortzAndFilters) {
    t_object *p = grid();
    std::vector<t_atom> all = atoms(p, {"a", "b", "c", "d"});
    std::vector<t_atom> drop = atoms(p, {"b", "d"});
    // n is the length going in and the number of survivors coming out, so it has to be set to 4
    // again before each filter call.
    int32_t n = 4;
    ASSERT_EQ(jpatcher_boxlist_exclude(p, 2, drop.data(), &n, all.data()), KERNEL_ERR_NONE);
    ASSERT_EQ(n, 2);
    // The survivors are packed to the start in their old order: a stays at 0 and c moves from 2 to
    // 1.
    EXPECT_EQ(atom_getobj(&all[0]), box(p, "a"));
    EXPECT_EQ(atom_getobj(&all[1]), box(p, "c"));

    std::vector<t_atom> some = atoms(p, {"a", "b", "c"});
    jbox_movetofront(box(p, "a"));
    jpatcher_boxlist_sortz(p, 3, some.data());
    EXPECT_EQ(atom_getobj(&some[0]), box(p, "a")) << "front to back";

    std::vector<t_atom> edge = atoms(p, {"a", "b", "c", "d"});
    n = 4;
    // The bottoms are at 22 for a and b, 27 for d and 122 for c, so only c is dropped.
    jpatcher_boxlist_filteredge(p, 50, 1, 0, &n, edge.data());
    EXPECT_EQ(n, 3) << "boxes whose bottom lies above 50";
    std::vector<t_atom> inRect = atoms(p, {"a", "b", "c", "d"});
    n = 4;
    // The rect covers x 90 to 190 and y -10 to 10. Box b reaches down to 22 and is still kept, so
    // overlap is enough and containment isn't required; d ends at x 75 and is out.
    jpatcher_boxlist_filterrect(p, t_rect{90, -10, 100, 20}, gensym("patching_rect"), &n, inRect.data());
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atom_getobj(&inRect[0]), box(p, "b"));
}

TEST_F(BoxLists, TheBoxInADirectionPrefersOverlappingBoxes) {
    t_object *p = grid();
    struct Case {
        const char *from;
        t_atom_long direction;
        const char *expected; // null: none
    };
    // Going by the grid, 1 is up, 2 down, 3 left and 4 right. From b to the left, a and d both
    // share its height range, and d is nearer because it ends at 75 against 50. Direction 9 is no
    // direction and gives null, as does looking right from b, where there is no box.
    const Case cases[] = {{"d", 2, "c"}, {"d", 4, "b"}, {"d", 1, "a"}, {"a", 2, "d"}, {"b", 3, "d"}, {"a", 9, nullptr}, {"b", 4, nullptr}};
    for (const Case &c : cases) {
        // The output starts as a non-null dummy that is only compared, so a null result proves
        // that the call wrote it.
        t_object *got = reinterpret_cast<t_object *>(1);
        ASSERT_EQ(jpatcher_boxindirection(p, nullptr, box(p, c.from), c.direction, nullptr, nullptr, &got), KERNEL_ERR_NONE);
        EXPECT_EQ(got, c.expected ? box(p, c.expected) : nullptr) << c.from << " " << c.direction;
    }
}

TEST_F(BoxLists, AtomsReallocSizesTheArray) {
    t_atom_long count = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atoms_realloc(5, &count, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(count, 5);
    ASSERT_NE(av, nullptr);
    // Sizing to 0 changes the count but doesn't release the block, so the caller still has to free
    // it.
    ASSERT_EQ(atoms_realloc(0, &count, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(count, 0);
    EXPECT_NE(av, nullptr) << "the array is kept";
    sysmem_freeptr(av);
    EXPECT_EQ(atoms_realloc(1, nullptr, &av), KERNEL_ERR_GENERIC);
}

TEST_F(BoxLists, InspectorHooksAnswerThePatchersPresentation) {
    t_object *p = grid();
    // The inspector title is built from the patcher's name, so the name has to be set before the
    // title is asked for.
    tessel::patcher::asPatcher(p)->name = gensym("mixer");
    t_symbol *title = nullptr;
    object_method(p, gensym("inspector_title"), &title);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->s_name, "mixer inspector");
    double v[4] = {0, 0, 0, 0};
    object_method(p, gensym("inspector_rect"), v, v + 1, v + 2, v + 3);
    EXPECT_EQ(v[2], 560);
    struct Case {
        t_atom_long length;
        const char *expected;
    };
    // ".tesselpat" has 10 characters and needs 11 bytes with its terminator. A length of 10
    // therefore gives an empty string, not a shortened extension.
    const Case cases[] = {{64, ".tesselpat"}, {11, ".tesselpat"}, {10, ""}, {1, ""}};
    for (const Case &c : cases) {
        // The old content shows that a buffer that is too small is still written: it must read
        // back as "" and not as "junk".
        char buffer[64] = "junk";
        object_method(p, gensym("extension"), buffer, reinterpret_cast<void *>(intptr_t(c.length)));
        EXPECT_STREQ(buffer, c.expected) << c.length;
    }
    int32_t n = 0;
    t_symbol **keys = nullptr;
    // Only a is given a varname, so the four boxes yield one name.
    jbox_set_varname(jpatcher_getboxbyid(p, gensym("a")), gensym("alpha"));
    object_method(p, gensym("getboxnames"), &n, &keys);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(keys[0], gensym("alpha"));
    // The caller owns the returned array and frees it; the symbols in it are not freed.
    sysmem_freeptr(keys);
}
