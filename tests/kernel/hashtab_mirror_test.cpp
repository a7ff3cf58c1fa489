// Hash-table lookups answered from the slots' records without a lock: after
// every kind of change a lookup gives what the locked walk of the list
// gives (scripts of changes on tables whose keys share slots, with records
// from the start and records made halfway, removals and a chuck seen from
// their notifications), lookups beside stores and removals on other threads
// never see a key's values out of order, and a table makes its records only
// once it is looked up often.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "kernel/hashtab.h"
#include "kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

t_symbol *key(uintptr_t k) { return reinterpret_cast<t_symbol *>(k); }
t_object *val(intptr_t v) { return reinterpret_cast<t_object *>(v); }
void freeTable(t_hashtab *x) { freeobject(reinterpret_cast<t_object *>(x)); }

// What a lookup gives: the value, or nothing for an absent key.
std::optional<intptr_t> lookedUp(t_hashtab *x, uintptr_t k) {
    t_object *v = nullptr;
    if (hashtab_lookup(x, key(k), &v) != KERNEL_ERR_NONE) {
        EXPECT_EQ(v, nullptr);
        return std::nullopt;
    }
    return reinterpret_cast<intptr_t>(v);
}

// Whether the table answers from lookup records: only then does its slot
// have a change count.
bool hasRecords(t_hashtab *x) {
    uint32_t stamp = 0;
    return tessel::kernel::hashtabSlotStamp(x, key(0), &stamp);
}

// Counts lookups towards the table's records without touching its keys.
void lookUpAnAbsentKey(t_hashtab *x, int32_t times) {
    for (int32_t i = 0; i < times; ++i) lookedUp(x, 0x7fff0001);
}

void lookUpUntilRecorded(t_hashtab *x) {
    lookUpAnAbsentKey(x, tessel::kernel::kLookupsBeforeRecords);
    ASSERT_TRUE(hasRecords(x));
}

TEST(LookupRecordMaking, ATableMakesItsRecordsAtItsLookupCountAndTheSmallestNever) {
    t_hashtab *x = hashtab_new(5);
    hashtab_flags(x, COLLFLAG_DATA | COLLFLAG_NONOTIFY);
    hashtab_store(x, key(5), val(50));
    hashtab_store(x, key(10), val(100));
    for (int32_t i = 1; i < tessel::kernel::kLookupsBeforeRecords; ++i) lookedUp(x, 1);
    EXPECT_FALSE(hasRecords(x));
    // The lookup that makes them is answered, and so is every one after it.
    EXPECT_EQ(lookedUp(x, 5), 50);
    EXPECT_TRUE(hasRecords(x));
    EXPECT_EQ(lookedUp(x, 10), 100);
    EXPECT_EQ(lookedUp(x, 1), std::nullopt);
    freeTable(x);

    t_hashtab *small = hashtab_new(3);
    hashtab_flags(small, COLLFLAG_DATA | COLLFLAG_NONOTIFY);
    for (int32_t i = 0; i < 2 * tessel::kernel::kLookupsBeforeRecords; ++i) lookedUp(small, 1);
    EXPECT_FALSE(hasRecords(small));
    freeTable(small);
}

// ---- scripts of changes against a plain map ----

enum class Op { Store, StoreSafe, Delete, ChuckKey, Clear, ClearInWalk };

struct Step {
    Op op;
    uintptr_t k = 0;
    intptr_t v = 0;
};

struct Script {
    const char *name;
    int32_t slots;
    uintptr_t stride; // the script's key k is the table's key k * stride
    std::vector<Step> steps;
};

// A script runs on a table with records from its first step, and on a
// fresh one, which makes them when the script's own lookups reach the
// count, with entries in its slots.
enum class Records { FromTheStart, MadeHalfway };

class LookupRecord : public ::testing::TestWithParam<std::tuple<Script, Records>> {};

void *clearFromWalk(t_hashtab_entry *, t_hashtab *x) {
    hashtab_clear(x);
    return nullptr;
}

TEST_P(LookupRecord, AnswersAsTheListStandsAfterEveryChange) {
    const Script &s = std::get<0>(GetParam());
    const Records records = std::get<1>(GetParam());
    t_hashtab *x = hashtab_new(s.slots);
    auto K = [&](uintptr_t k) { return k * s.stride; };
    ASSERT_NE(x, nullptr);
    hashtab_flags(x, COLLFLAG_DATA | COLLFLAG_NONOTIFY); // integers, never freed
    if (records == Records::FromTheStart) {
        lookUpUntilRecorded(x);
    } else {
        // The count is reached among the checks after the third step (nine
        // lookups a step), with the slots holding what the steps stored.
        lookUpAnAbsentKey(x, tessel::kernel::kLookupsBeforeRecords - 2 * 9 - 5);
    }
    std::map<uintptr_t, intptr_t> model;
    for (size_t i = 0; i < s.steps.size(); ++i) {
        const Step &st = s.steps[i];
        switch (st.op) {
        case Op::Store:
            hashtab_store(x, key(K(st.k)), val(st.v));
            model[st.k] = st.v;
            break;
        case Op::StoreSafe:
            hashtab_store_safe(x, key(K(st.k)), val(st.v));
            model[st.k] = st.v;
            break;
        case Op::Delete:
            hashtab_delete(x, key(K(st.k)));
            model.erase(st.k);
            break;
        case Op::ChuckKey:
            hashtab_chuckkey(x, key(K(st.k)));
            model.erase(st.k);
            break;
        case Op::Clear:
            hashtab_clear(x);
            model.clear();
            break;
        case Op::ClearInWalk:
            // Clearing from inside a walk empties the lists and keeps them.
            hashtab_funall(x, reinterpret_cast<method>(clearFromWalk), x);
            model.clear();
            break;
        }
        for (uintptr_t k = 0; k <= 8; ++k) {
            auto want = model.count(k) ? std::optional<intptr_t>(model[k]) : std::nullopt;
            EXPECT_EQ(lookedUp(x, K(k)), want) << s.name << ": key " << k << " after step " << i;
        }
    }
    EXPECT_TRUE(hasRecords(x)) << "the script's lookups did not reach the count";
    freeTable(x);
}

// Keys a multiple of the slot count apart share a slot: the first two
// entries of its list are in the record, the others are found by the walk.
// (The smallest tables, of three slots or fewer, keep no records.)
INSTANTIATE_TEST_SUITE_P(
    Scripts, LookupRecord,
    ::testing::Combine(::testing::Values(
        Script{"OneSlotGrowsAndShrinks",
               5,
               5,
               {{Op::Store, 1, 10},
                {Op::Store, 2, 20},
                {Op::Store, 3, 30},
                {Op::Store, 4, 40},
                {Op::Store, 2, 21},
                {Op::StoreSafe, 3, 31},
                {Op::Delete, 1},
                {Op::Store, 4, 41},
                {Op::ChuckKey, 2},
                {Op::Delete, 3},
                {Op::Store, 0, 5},
                {Op::Delete, 4},
                {Op::Delete, 0}}},
        Script{"ClearedAndFilledAgain",
               7,
               1,
               {{Op::Store, 1, 10},
                {Op::Store, 8, 40},
                {Op::Store, 7, 70},
                {Op::Clear},
                {Op::Store, 4, 41},
                {Op::Store, 1, 11},
                {Op::Clear},
                {Op::Clear},
                {Op::Store, 7, 71}}},
        Script{"ClearedFromAWalk",
               5,
               5,
               {{Op::Store, 1, 10}, {Op::Store, 2, 20}, {Op::Store, 3, 30}, {Op::ClearInWalk}, {Op::Store, 2, 22}}},
        Script{"ZeroAndNullAreValues",
               5,
               1,
               {{Op::Store, 3, 0}, {Op::Store, 8, 60}, {Op::Store, 3, 33}, {Op::Store, 8, 0}, {Op::Delete, 3}}}),
                       ::testing::Values(Records::FromTheStart, Records::MadeHalfway)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Records::FromTheStart ? "_RecordsFromTheStart" : "_RecordsMadeHalfway");
    });

// ---- what notifications see ----

struct Seen {
    std::string message;
    bool found;
    intptr_t value;
};
std::vector<Seen> seen;
uintptr_t watchedKey = 0;

void watch(t_hashtab *x, t_symbol *message, void *) {
    t_object *v = nullptr;
    bool found = hashtab_lookup(x, key(watchedKey), &v) == KERNEL_ERR_NONE;
    seen.push_back(Seen{message->s_name, found, reinterpret_cast<intptr_t>(v)});
}

class LookupRecordNotices : public ::testing::Test {
protected:
    void SetUp() override {
        seen.clear();
        tessel::kernel::setHashtabNotifyObserver(watch);
    }
    void TearDown() override { tessel::kernel::setHashtabNotifyObserver(nullptr); }
};

TEST_F(LookupRecordNotices, ARemovalsNoticeFindsTheKeyWithTheValueItsFlagsLeave) {
    // A value the table does not own is let go before the notice; an owned
    // one is still there.
    struct Case {
        int32_t tableFlags;
        intptr_t expected;
    } cases[] = {{COLLFLAG_DATA, 0}, {COLLFLAG_REF, 0}, {0, 0x200}};
    for (const Case &c : cases) {
        seen.clear();
        t_hashtab *x = hashtab_new(5);
        hashtab_flags(x, c.tableFlags);
        lookUpUntilRecorded(x);
        watchedKey = 10; // in the slot of 5, second in its list
        hashtab_store(x, key(5), val(0x100));
        hashtab_store(x, key(10), val(0x200));
        hashtab_delete(x, key(10));
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[2].message, "hashtab_entry_free");
        EXPECT_TRUE(seen[2].found);
        EXPECT_EQ(seen[2].value, c.expected);
        EXPECT_EQ(lookedUp(x, 10), std::nullopt);
        EXPECT_EQ(lookedUp(x, 5), 0x100);
        hashtab_flags(x, c.tableFlags | COLLFLAG_NONOTIFY);
        freeTable(x);
    }
}

TEST_F(LookupRecordNotices, AChucksNoticeFindsTheValuesCleared) {
    t_hashtab *x = hashtab_new(5);
    hashtab_flags(x, COLLFLAG_REF);
    lookUpUntilRecorded(x);
    watchedKey = 4;
    hashtab_store(x, key(4), val(0x400));
    hashtab_store(x, key(1), val(0x100));
    seen.clear();
    hashtab_chuck(x);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].message, "hashtab_free");
    EXPECT_TRUE(seen[0].found);
    EXPECT_EQ(seen[0].value, 0);
}

// ---- threads ----

// Each key has one writer, which stores ever higher versions of it and now
// and then removes it; readers on other threads look every key up all the
// while. A reader must never see a key's version go back, nor one key's
// value under another, and once the writers end every key reads its last
// value. A record left describing an older state of its slot (a change not
// written, a removal not seen) shows as a version going back.
TEST(LookupRecordThreads, LookupsBesideStoresAndRemovalsSeeEachKeysValuesInOrder) {
    constexpr int kWriters = 2, kReaders = 3, kKeysEach = 6, kRounds = 4000;
    constexpr uintptr_t kKeys = kWriters * kKeysEach;
    // Five slots for twelve keys: two or three keys a slot, so some lookups
    // are answered by the record and some by the walk, and both change
    // under them. The table is fresh: its records are made while the
    // writers store and remove.
    t_hashtab *x = hashtab_new(5);
    hashtab_flags(x, COLLFLAG_DATA | COLLFLAG_NONOTIFY);
    auto encode = [](uintptr_t k, intptr_t version) { return intptr_t(version << 8 | intptr_t(k)); };
    std::atomic<int> writing{kWriters};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            for (intptr_t version = 1; version <= kRounds; ++version)
                for (uintptr_t i = 0; i < kKeysEach; ++i) {
                    uintptr_t k = 1 + uintptr_t(w) * kKeysEach + i;
                    if ((version + intptr_t(i)) % 7 == 0) hashtab_delete(x, key(k));
                    else hashtab_store(x, key(k), val(encode(k, version)));
                }
            for (uintptr_t i = 0; i < kKeysEach; ++i) {
                uintptr_t k = 1 + uintptr_t(w) * kKeysEach + i;
                hashtab_store(x, key(k), val(encode(k, kRounds + 1)));
            }
            writing.fetch_sub(1);
        });
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&] {
            std::vector<intptr_t> last(kKeys + 1, 0);
            bool writersDone = false;
            while (!writersDone) {
                writersDone = writing.load() == 0;
                for (uintptr_t k = 1; k <= kKeys; ++k) {
                    auto v = lookedUp(x, k);
                    if (!v) continue;
                    intptr_t version = *v >> 8;
                    if ((uintptr_t(*v) & 0xff) != k || version < last[k]) failed.store(true);
                    last[k] = version;
                }
            }
        });
    for (auto &t : threads) t.join();
    EXPECT_FALSE(failed.load());
    for (uintptr_t k = 1; k <= kKeys; ++k) EXPECT_EQ(lookedUp(x, k), encode(k, kRounds + 1)) << k;
    freeTable(x);
}

} // namespace
