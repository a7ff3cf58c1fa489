// The patcher's box id index: the flat table agrees with a plain map through
// stores, replacements and removals (runs of ids that share cells, runs that
// wrap past the last cell, growth), found by the id and by the id's text
// alike (names that end inside a cell's head, names longer than it that
// share it), and a patcher finds a box by its id until the box goes or takes
// another id.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "patcher/box_id_index.h"
#include "patcher_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::patcher;
using namespace tessel::test;

namespace {

// The index never reads through a box: stand-in addresses do.
t_object *fakeBox(uintptr_t n) { return reinterpret_cast<t_object *>(uintptr_t(0x900000) + n * 64); }

struct IndexCase {
    const char *name;
    uint32_t ids;       // distinct ids in play
    const char *prefix; // each id is the prefix and its number
    uint32_t reserve;   // boxes reserved first (0: grown store by store)
    uint32_t steps;     // random stores and removals
};

std::string idText(const IndexCase &c, uint32_t n) { return c.prefix + std::to_string(n); }

class BoxIdIndexModel : public ::testing::TestWithParam<IndexCase> {};

TEST_P(BoxIdIndexModel, AgreesWithAMapThroughStoresAndRemovals) {
    const IndexCase &c = GetParam();
    std::vector<t_symbol *> ids;
    for (uint32_t n = 0; n < c.ids; ++n) ids.push_back(gensym(idText(c, n).c_str()));
    BoxIdIndex index{nullptr, 0, 0};
    if (c.reserve) boxIdIndexReserve(index, c.reserve);
    std::unordered_map<t_symbol *, t_object *> model;
    std::mt19937 random(c.ids * 7919u + c.steps);
    auto check = [&](uint32_t step) {
        ASSERT_EQ(index.count, model.size()) << "step " << step;
        for (uint32_t n = 0; n < c.ids; ++n) {
            auto it = model.find(ids[n]);
            t_object *expected = it == model.end() ? nullptr : it->second;
            ASSERT_EQ(boxIdIndexFind(index, ids[n]), expected) << "id " << n << ", step " << step;
            t_symbol *found = nullptr;
            ASSERT_EQ(boxIdIndexFindText(index, idText(c, n).c_str(), &found), expected) << "text " << n << ", step " << step;
            ASSERT_EQ(found, expected ? ids[n] : nullptr) << "text " << n << ", step " << step;
        }
        // A text no id has, and one that only begins like the ids.
        ASSERT_EQ(boxIdIndexFindText(index, idText(c, c.ids).c_str(), nullptr), nullptr);
        ASSERT_EQ(boxIdIndexFindText(index, c.prefix, nullptr), nullptr);
    };
    for (uint32_t step = 0; step < c.steps; ++step) {
        t_symbol *id = ids[random() % c.ids];
        t_object *box = fakeBox(random() % 4);
        switch (random() % 4) {
        case 0:
        case 1:
            ASSERT_TRUE(boxIdIndexStore(index, id, box));
            model[id] = box;
            break;
        case 2: {
            // Only the box the id stands for takes it out.
            boxIdIndexRemove(index, id, box);
            auto it = model.find(id);
            if (it != model.end() && it->second == box) model.erase(it);
            break;
        }
        default: {
            auto it = model.find(id);
            if (it != model.end()) {
                boxIdIndexRemove(index, id, it->second);
                model.erase(it);
            }
            break;
        }
        }
        check(step);
    }
    // Emptied one by one, nothing is left behind.
    for (auto [id, box] : model) boxIdIndexRemove(index, id, box);
    EXPECT_EQ(index.count, 0u);
    for (uint32_t n = 0; n < c.ids; ++n) {
        EXPECT_EQ(boxIdIndexFind(index, ids[n]), nullptr);
        EXPECT_EQ(boxIdIndexFindText(index, idText(c, n).c_str(), nullptr), nullptr);
    }
    boxIdIndexFree(index);
    EXPECT_EQ(index.cells, nullptr);
}

// "head-of-15-by-" and its numbers run from fifteen bytes (whole in a cell's
// head) past sixteen (longer than it, all sharing the same head).
INSTANTIATE_TEST_SUITE_P(Cases, BoxIdIndexModel,
                         ::testing::Values(IndexCase{"FewIdsInTheFirstCells", 10, "obj-", 0, 400},
                                           IndexCase{"ShortNamesFormRunsInASmallTable", 12, "", 0, 600},
                                           IndexCase{"GrowingFromEmpty", 300, "obj-", 0, 3000},
                                           IndexCase{"ReservedAtOnce", 300, "o", 300, 3000},
                                           IndexCase{"NamesAroundAndPastTheHead", 120, "head-of-15-by-", 0, 2000},
                                           IndexCase{"LongNamesSharingTheirHead", 40,
                                                     "a-name-far-longer-than-any-head-", 0, 2000}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BoxIdIndex, FindsNothingWhileEmptyAndNeverStoresANullId) {
    BoxIdIndex index{nullptr, 0, 0};
    EXPECT_EQ(boxIdIndexFind(index, gensym("obj-1")), nullptr);
    EXPECT_EQ(boxIdIndexFindText(index, "obj-1", nullptr), nullptr);
    boxIdIndexRemove(index, gensym("obj-1"), fakeBox(1));
    EXPECT_FALSE(boxIdIndexStore(index, nullptr, fakeBox(1)));
    EXPECT_EQ(index.count, 0u);
    EXPECT_EQ(boxIdIndexFind(index, nullptr), nullptr);
    boxIdIndexFree(index);
}

class BoxIdLookup : public PatcherTest {};

TEST_F(BoxIdLookup, ABoxIsFoundByItsIdUntilItGoesOrTakesAnother) {
    std::vector<std::string> boxes;
    for (int i = 1; i <= 40; ++i) boxes.push_back(boxJson("obj-" + std::to_string(i), "ptest_ui", i, 0));
    t_object *p = make(patcherJson(boxes, {}));
    std::vector<t_object *> found;
    for (int i = 1; i <= 40; ++i) {
        t_object *box = jpatcher_getboxbyid(p, gensym(("obj-" + std::to_string(i)).c_str()));
        ASSERT_NE(box, nullptr) << i;
        EXPECT_EQ(object_attr_getsym(box, gensym("id")), gensym(("obj-" + std::to_string(i)).c_str()));
        found.push_back(box);
    }
    // A new id: found under it, no longer under the old one.
    object_attr_setsym(found[4], gensym("id"), gensym("renamed"));
    EXPECT_EQ(jpatcher_getboxbyid(p, gensym("renamed")), found[4]);
    EXPECT_EQ(jpatcher_getboxbyid(p, gensym("obj-5")), nullptr);
    // A box that goes is not found, and the others still are.
    jpatcher_deleteobj(p, found[9]);
    EXPECT_EQ(jpatcher_getboxbyid(p, gensym("obj-10")), nullptr);
    jpatcher_deleteobj(p, found[4]);
    EXPECT_EQ(jpatcher_getboxbyid(p, gensym("renamed")), nullptr);
    for (int i = 1; i <= 40; ++i) {
        if (i == 5 || i == 10) continue;
        EXPECT_EQ(jpatcher_getboxbyid(p, gensym(("obj-" + std::to_string(i)).c_str())), found[size_t(i - 1)]) << i;
    }
    // The id given up and the freed box's id are free again for new boxes.
    EXPECT_STREQ(jpatcher_makeboxid(p)->s_name, "obj-5");
    EXPECT_STREQ(jpatcher_makeboxid(p)->s_name, "obj-10");
    EXPECT_STREQ(jpatcher_makeboxid(p)->s_name, "obj-41");
}

} // namespace
