// Hash tables: slot rules, ownership by table and entry flags, notifications,
// key listing, iterations, concurrent stores and the classes' messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <set>
#include <thread>
#include <vector>

#include "kernel/hashtab.h"
#include "kernel/linklist.h"
#include "tests/kernel/counted_object.h"
#include "tests/object/listener_support.h"
#include "tessel/object/registry.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::test;

namespace {

// Keys here are small integers dressed as symbol pointers. That works because the slot comes from
// the key's bits and not from what it points to, so a test can pick which keys collide. Nothing
// may read through such a pointer.
t_symbol *key(uintptr_t k) { return reinterpret_cast<t_symbol *>(k); }
// An integer posing as an object must sit in a table or entry flagged COLLFLAG_DATA or
// COLLFLAG_REF, or the table would try to free that number as an object. val(0) is a null value
// and needs no such flag.
t_object *val(intptr_t v) { return reinterpret_cast<t_object *>(v); }
t_object *obj(Counted *c) { return &c->ob; }

// What the tables told, in order; for "hashtab_entry_free" also whether the
// key could still be looked up at that moment and whether its value was
// still unfreed.
struct Told {
    // Kept only to be compared. After a free or chuck this address is dead, so readers of the log
    // must not follow it.
    t_hashtab *table;
    std::string message;
    // For the entry messages this is the key itself, not the value or the entry.
    void *data;
    bool stillFound;
    // Stays false for a null value too, so false alone does not prove that the value was freed.
    bool valueAlive;
};

// Tables report on whichever thread changes them, and the concurrent tests leave notifications on.
// Several threads can therefore add records at once, which is why each method takes the lock.
class NotifyLog {
public:
    static NotifyLog &get() {
        // The observer is a plain function with no context argument, so it has to reach the log
        // through one shared instance, made at first use.
        static NotifyLog log;
        return log;
    }
    void reset() {
        std::lock_guard<std::mutex> g(m_);
        told_.clear();
    }
    void add(Told t) {
        std::lock_guard<std::mutex> g(m_);
        told_.push_back(t);
    }
    // Filters by address alone. A new table can be given the address of a freed one, so reset the
    // log before a table whose messages are to be counted exactly.
    std::vector<std::string> messages(t_hashtab *x) {
        std::lock_guard<std::mutex> g(m_);
        std::vector<std::string> out;
        for (auto &t : told_)
            if (t.table == x) out.push_back(t.message);
        return out;
    }
    // Hands back a copy made under the lock, so the caller can go through it while later
    // notifications still arrive.
    std::vector<Told> all() {
        std::lock_guard<std::mutex> g(m_);
        return told_;
    }

private:
    std::mutex m_;
    std::vector<Told> told_;
};

// Runs inside the table's own store, delete, clear or free. For a removal it looks the key up from
// within the notification, which shows what a client would find at that moment.
void observe(t_hashtab *x, t_symbol *message, void *data) {
    Told t{x, message->s_name, data, false, false};
    if (t.message == "hashtab_entry_free") {
        t_object *v = nullptr;
        t.stillFound = hashtab_lookup(x, static_cast<t_symbol *>(data), &v) == 0;
        // The null test comes first for a reason: a table flagged DATA or REF has already let the
        // value go by the time of the notice, so the lookup gives null and an integer is not read
        // as an address. A value that is still there has its magic read, then its id checked
        // against the free log.
        t.valueAlive = v && v->o_magic == OBJECT_MAGIC && !FreeLog::get().freed(reinterpret_cast<Counted *>(v)->id);
    }
    // The log's lock is taken only after the lookup has returned, so it is not held while the
    // table is being asked.
    NotifyLog::get().add(t);
}

// The observer and both logs are shared by the whole process. Each test starts with empty logs and
// removes the observer at the end, so that tables used by other suites do not report here.
class HashTable : public ::testing::Test {
protected:
    void SetUp() override {
        FreeLog::get().reset();
        NotifyLog::get().reset();
        // Installed after the logs are cleared, so the first record in the log belongs to this
        // test.
        tessel::kernel::setHashtabNotifyObserver(observe);
    }
    void TearDown() override { tessel::kernel::setHashtabNotifyObserver(nullptr); }
};

// Not to be called after hashtab_chuck, which has already disposed of the table.
void freeTable(t_hashtab *x) { freeobject(reinterpret_cast<t_object *>(x)); }

} // namespace

// ---- slots ----

TEST_F(HashTable, SlotCountIsOddAndDefaultsTo59) {
    // Zero and negative requests fall back to 59, an even request goes up by one (2 gives 3, 100
    // gives 101), and an odd one is kept, even 1.
    const std::pair<int32_t, int32_t> cases[] = {{0, 59}, {-5, 59}, {2, 3}, {100, 101}, {1, 1}, {7, 7}};
    for (auto [asked, slots] : cases) {
        t_hashtab *x = hashtab_new(asked);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->slotcount, slots) << asked;
        freeTable(x);
    }
}

TEST_F(HashTable, SlotIsTheLow32BitsModuloTheCount) {
    t_hashtab *x = hashtab_new(7);
    hashtab_flags(x, COLLFLAG_DATA);
    // The lowest bit above the 32 that count. Were the whole key used, 5 + 2^32 would land in slot
    // 2, since 2^32 mod 7 is 4 and 4 + 5 = 9, and both the list size of slot 5 and the null check
    // on slot 2 would fail.
    const uintptr_t high = uintptr_t(1) << 32;
    hashtab_store(x, key(5), val(1));
    hashtab_store(x, key(5 + high), val(2)); // same low 32 bits: same slot, another key
    hashtab_store(x, key(12), val(3));       // 12 mod 7 = 5
    hashtab_store(x, nullptr, val(4));       // the null key lives in slot 0
    t_object *v = nullptr;
    EXPECT_EQ(hashtab_lookup(x, key(5), &v), 0);
    EXPECT_EQ(v, val(1));
    EXPECT_EQ(hashtab_lookup(x, key(5 + high), &v), 0);
    EXPECT_EQ(v, val(2));
    EXPECT_EQ(hashtab_lookup(x, key(0), &v), 0); // the integer 0 is the null key
    EXPECT_EQ(v, val(4));
    // Holds 5, 5 + 2^32 and 12. Sharing a slot does not merge keys: the full pointer still tells
    // them apart.
    EXPECT_EQ(linklist_getsize(x->slots[5]), 3);
    EXPECT_EQ(linklist_getsize(x->slots[0]), 1);
    // A slot has no list until something is stored in it, so code that reads slots directly must
    // expect null.
    for (int i : {1, 2, 3, 4, 6}) EXPECT_EQ(x->slots[i], nullptr);
    EXPECT_EQ(hashtab_getsize(x), 4);
    freeTable(x);
}

TEST_F(HashTable, APrefetchOfASlotChangesNothingAndMakesNoList) {
    t_hashtab *x = hashtab_new(7);
    hashtab_flags(x, COLLFLAG_DATA);
    hashtab_store(x, key(5), val(1));
    // 12 mod 7 is 5, so both keys share one list and slot 5 is the only one that has a list.
    hashtab_store(x, key(12), val(2));
    // Slots with a list and without one, the null key's, both stages.
    for (uintptr_t k : {uintptr_t(5), uintptr_t(12), uintptr_t(3), uintptr_t(0), uintptr_t(1) << 40})
        for (bool list : {false, true}) tessel::kernel::hashtabPrefetchSlot(x, key(k), list);
    tessel::kernel::hashtabPrefetchSlot(nullptr, key(5), true);
    // Slot 0 was prefetched twice, for the null key and for 2^40, whose low 32 bits are zero, and
    // slot 3 once. None of them may have gained a list.
    for (int i : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(x->slots[i], nullptr) << i;
    EXPECT_EQ(hashtab_getsize(x), 2);
    t_object *v = nullptr;
    EXPECT_EQ(hashtab_lookup(x, key(12), &v), 0);
    EXPECT_EQ(v, val(2));
    EXPECT_NE(hashtab_lookup(x, key(3), &v), 0);
    freeTable(x);
}

TEST_F(HashTable, KeysComeSlotBySlotInTheOrderOfFirstStore) {
    t_hashtab *x = hashtab_new(3);
    hashtab_flags(x, COLLFLAG_DATA);
    // With three slots, 3 and 6 go to slot 0, 4 and 1 to slot 1, and 2 to slot 2. Reading slot by
    // slot gives 3, 6, 4, 1, 2, which is neither numeric order nor the order of storing.
    for (uintptr_t k : {4u, 3u, 1u, 6u, 2u}) hashtab_store(x, key(k), val(1));
    hashtab_store(x, key(4), val(2)); // a replacement keeps its place
    int32_t n = 0;
    // A null array asks the table to allocate one. The caller then owns it and gives it back with
    // sysmem_freeptr.
    t_symbol **keys = nullptr;
    EXPECT_EQ(hashtab_getkeys(x, &n, &keys), 0);
    ASSERT_EQ(n, 5);
    std::vector<uintptr_t> order(n);
    for (int i = 0; i < n; ++i) order[i] = reinterpret_cast<uintptr_t>(keys[i]);
    EXPECT_EQ(order, (std::vector<uintptr_t>{3, 6, 4, 1, 2}));
    sysmem_freeptr(keys);

    t_symbol *mine[2] = {};
    // With an array passed in, n is its capacity on entry and the number written on return. Five
    // keys are stored but only the first two, 3 and 6, are written, and the call keeps the
    // caller's array.
    t_symbol **mineArray = mine;
    n = 2;
    hashtab_getkeys(x, &n, &mineArray);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(mineArray, mine);
    EXPECT_EQ(mine[1], key(6));
    freeTable(x);

    t_hashtab *empty = hashtab_new(0);
    n = 0;
    // Starts as a non-null junk pointer, so the null expected below must have been written by the
    // call.
    keys = reinterpret_cast<t_symbol **>(val(1));
    EXPECT_EQ(hashtab_getkeys(empty, &n, &keys), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(keys, nullptr);
    freeTable(empty);
}

TEST_F(HashTable, KeysIntoAnArrayComeInTheOrderOfGetkeysOrNotAtAll) {
    t_hashtab *x = hashtab_new(3);
    hashtab_flags(x, COLLFLAG_DATA);
    // 9 falls in slot 0 behind 3 and 6, so its removal takes it from the end of a list that stays
    // in use.
    for (uintptr_t k : {4u, 3u, 1u, 6u, 2u, 9u}) hashtab_store(x, key(k), val(1));
    hashtab_delete(x, key(9)); // a removed key is not listed
    t_symbol *mine[8] = {};
    ASSERT_EQ(tessel::kernel::hashtabKeysInto(x, mine, 8), 5);
    int32_t n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(x, &n, &keys);
    ASSERT_EQ(n, 5);
    EXPECT_TRUE(std::equal(keys, keys + n, mine));
    sysmem_freeptr(keys);
    // An array of exactly the right size is enough. With one place fewer the call fails as a
    // whole, unlike hashtab_getkeys, which fills what fits.
    EXPECT_EQ(tessel::kernel::hashtabKeysInto(x, mine, 5), 5);
    EXPECT_EQ(tessel::kernel::hashtabKeysInto(x, mine, 4), -1); // too many for the array
    freeTable(x);

    t_hashtab *empty = hashtab_new(0);
    EXPECT_EQ(tessel::kernel::hashtabKeysInto(empty, mine, 8), 0);
    freeTable(empty);
}

TEST_F(HashTable, EmptiedSlotsStayInUse) {
    t_hashtab *x = hashtab_new(3);
    hashtab_flags(x, COLLFLAG_DATA);
    // 1 and 4 share slot 1, 2 goes to slot 2, and slot 0 is not touched, so the printout has no
    // line for it.
    hashtab_store(x, key(1), val(1));
    hashtab_store(x, key(4), val(1));
    hashtab_store(x, key(2), val(1));
    hashtab_delete(x, key(1));
    hashtab_delete(x, key(4));
    hashtab_delete(x, key(2));
    EXPECT_EQ(hashtab_getsize(x), 0);
    ConsoleCapture console;
    // Both lists outlive their last entry, so two slots count as used with nothing in them. The
    // average is then 0 entries over 2 slots, not a division by zero.
    hashtab_print(x);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"slot[1] contains 0 entries", "slot[2] contains 0 entries",
                                                         "total size is 0 entries", "using 2 out of 3 slots",
                                                         "average entries per non-empty slot is 0.000000",
                                                         "maximum entries in a slot is 0"}));
    hashtab_clear(x);
    ConsoleCapture after;
    hashtab_store(x, key(1), val(1));
    hashtab_store(x, key(4), val(1));
    hashtab_store(x, key(2), val(1));
    // Slot 1 holds two entries and slot 2 holds one: 3 entries over 2 used slots gives the average
    // of 1.5.
    hashtab_print(x);
    EXPECT_TRUE(after.contains("slot[1] contains 2 entries"));
    EXPECT_TRUE(after.contains("average entries per non-empty slot is 1.500000"));
    EXPECT_TRUE(after.contains("maximum entries in a slot is 2"));
    freeTable(x);
}

// ---- ownership ----

namespace {

// The values index the name table in opName, so a new operation needs its name added at the same
// position.
enum class Op { Replace, Delete, ChuckKey, Clear, Free, Chuck };
const char *opName(Op op) {
    static const char *n[] = {"replace", "delete", "chuckkey", "clear", "free", "chuck"};
    return n[int(op)];
}

// Takes the value stored under key 1 out of the table by the operation.
void apply(Op op, t_hashtab *x) {
    switch (op) {
    // The replacement is null and flagged DATA, so it adds nothing to free and only the fate of
    // the old value shows.
    case Op::Replace: hashtab_storeflags(x, key(1), val(0), COLLFLAG_DATA); break;
    case Op::Delete: hashtab_delete(x, key(1)); break;
    case Op::ChuckKey: hashtab_chuckkey(x, key(1)); break;
    case Op::Clear: hashtab_clear(x); break;
    case Op::Free: freeTable(x); break;
    case Op::Chuck: hashtab_chuck(x); break;
    }
}

bool tableGone(Op op) { return op == Op::Free || op == Op::Chuck; }
// The two chuck operations hand the value back to the caller even when the table owns it. The
// others free an owned value.
bool frees(Op op) { return op != Op::ChuckKey && op != Op::Chuck; }

} // namespace

TEST_F(HashTable, OwnershipFlagsDecideWhatIsFreed) {
    struct Case {
        int32_t tableFlags;
        int32_t entryFlags;
        bool owned;
    };
    // A value is owned only when neither flag word has REF or DATA, for
    // every operation alike (also with MEMORY beside REF or DATA).
    const Case cases[] = {
        {0, 0, true},
        {COLLFLAG_REF, 0, false},
        {0, COLLFLAG_REF, false},
        {COLLFLAG_DATA, 0, false},
        {0, COLLFLAG_DATA, false},
        {COLLFLAG_NONOTIFY, COLLFLAG_NONOTIFY, true},
    };
    // Ids keep rising across all cases and operations, so a record in the free log can belong to
    // only one value.
    int id = 0;
    for (const Case &c : cases) {
        for (Op op : {Op::Replace, Op::Delete, Op::ChuckKey, Op::Clear, Op::Free, Op::Chuck}) {
            FreeLog::get().reset();
            t_hashtab *x = hashtab_new(0);
            hashtab_flags(x, c.tableFlags);
            Counted *v = makeCounted(++id);
            hashtab_storeflags(x, key(1), obj(v), c.entryFlags);
            apply(op, x);
            // Two conditions must both hold: the flags make the table the owner, and the operation
            // is one that frees.
            bool expected = c.owned && frees(op);
            EXPECT_EQ(FreeLog::get().freed(id), expected)
                << "table " << c.tableFlags << ", entry " << c.entryFlags << ", " << opName(op);
            if (!tableGone(op)) {
                // Replace leaves key 1 in place with a null value, so the table still counts one
                // entry.
                if (op != Op::Replace) {
                    EXPECT_EQ(hashtab_getsize(x), 0) << opName(op);
                }
                hashtab_flags(x, COLLFLAG_DATA);
                freeTable(x);
            }
            // Whatever the table left alone is still the test's to free. Doing this when the table
            // had freed it would be a double free, hence the condition.
            if (!expected) freeobject(obj(v));
        }
    }
}

TEST_F(HashTable, MemoryValuesAreFreedAsBlocksOnlyWhenOwned) {
    struct Case {
        int32_t tableFlags;
        int32_t entryFlags;
        bool owned;
    };
    // MEMORY in either flag word makes the value a memory block instead of an object. It does not
    // grant ownership: REF or DATA in either word still withholds it.
    const Case cases[] = {
        {COLLFLAG_MEMORY, 0, true},
        {0, COLLFLAG_MEMORY, true},
        {COLLFLAG_MEMORY, COLLFLAG_REF, false},
        {0, COLLFLAG_MEMORY | COLLFLAG_DATA, false},
    };
    for (const Case &c : cases) {
        for (Op op : {Op::Replace, Op::Delete, Op::ChuckKey, Op::Clear, Op::Free, Op::Chuck}) {
            MemoryProbe block;
            t_hashtab *x = hashtab_new(0);
            hashtab_flags(x, c.tableFlags);
            hashtab_storeflags(x, key(1), static_cast<t_object *>(block.ptr()), c.entryFlags);
            // Capturing starts after the table and the block are made, so only output from the
            // operation itself decides whether the block was freed.
            DebugOutputCapture out;
            apply(op, x);
            EXPECT_EQ(block.freedIn(out.take()), c.owned && frees(op))
                << "table " << c.tableFlags << ", entry " << c.entryFlags << ", " << opName(op);
            if (!tableGone(op)) {
                hashtab_flags(x, COLLFLAG_DATA);
                freeTable(x);
            }
        }
    }
}

TEST_F(HashTable, RestoringAKeyFreesTheOldValue) {
    t_hashtab *x = hashtab_new(0);
    Counted *a = makeCounted(1), *b = makeCounted(2), *c = makeCounted(3);
    hashtab_store(x, key(7), obj(a));
    hashtab_store(x, key(7), obj(b));
    EXPECT_EQ(FreeLog::get().ids(), std::vector<int>{1});
    // Freeing the old value here would leave the table holding a dead pointer, because old and new
    // are the same object.
    hashtab_store(x, key(7), obj(b)); // the very value it holds: kept
    EXPECT_EQ(FreeLog::get().ids(), std::vector<int>{1});
    // The replaced value b is dropped without being freed, so it falls back to the test, which
    // frees it at the end.
    hashtab_store_safe(x, key(7), obj(c)); // never frees
    EXPECT_EQ(FreeLog::get().ids(), std::vector<int>{1});
    t_object *v = nullptr;
    hashtab_lookup(x, key(7), &v);
    EXPECT_EQ(v, obj(c));
    freeTable(x);
    // Freeing the table adds only c. The log keeps the order of freeing, so a's id comes first.
    EXPECT_EQ(FreeLog::get().ids(), (std::vector<int>{1, 3}));
    freeobject(obj(b));
}

TEST_F(HashTable, StoreSafeKeepsTheEntryFlags) {
    t_hashtab *x = hashtab_new(0);
    hashtab_storeflags(x, key(1), val(5), COLLFLAG_DATA);
    // If the new value lost the DATA flag, freeing the table below would treat the number 6 as an
    // object.
    hashtab_store_safe(x, key(1), val(6));
    EXPECT_EQ(hashtab_getkeyflags(x, key(1)), COLLFLAG_DATA);
    // A key that is new gets flags of 0, which means owned. The value is null, so nothing is there
    // to free.
    hashtab_store_safe(x, key(2), val(0));
    EXPECT_EQ(hashtab_getkeyflags(x, key(2)), 0);
    freeTable(x);
}

TEST_F(HashTable, SymbolAndIntegerValuesAreNeverFreed) {
    for (Op op : {Op::Replace, Op::Delete, Op::Clear, Op::Free}) {
        t_hashtab *x = hashtab_new(0);
        hashtab_storesym(x, key(1), gensym("hashtab_symbol_value"));
        // Too large for 32 bits, so the lookup below also shows that the whole integer survives
        // being kept in a pointer.
        hashtab_storelong(x, key(2), 123456789012345);
        t_symbol *s = nullptr;
        t_atom_long l = 0;
        EXPECT_EQ(hashtab_lookupsym(x, key(1), &s), 0);
        EXPECT_EQ(s, gensym("hashtab_symbol_value"));
        EXPECT_EQ(hashtab_lookuplong(x, key(2), &l), 0);
        EXPECT_EQ(l, 123456789012345);
        EXPECT_EQ(hashtab_getkeyflags(x, key(2)), COLLFLAG_DATA);
        DebugOutputCapture out;
        ConsoleCapture console;
        apply(op, x);
        // After Free the table pointer is dead, so null is passed in its place, which the call
        // refuses. After Clear the key is already absent. Either way nothing may be printed.
        hashtab_delete(op == Op::Free ? nullptr : x, key(2));
        EXPECT_EQ(out.take(), "") << opName(op);
        EXPECT_TRUE(console.entries().empty()) << opName(op);
        if (op != Op::Free) freeTable(x);
    }
}

// ---- lookups and flags ----

TEST_F(HashTable, LookupsOfAbsentKeysGiveNull) {
    t_hashtab *x = hashtab_new(0);
    hashtab_storelong(x, key(1), 5);
    // Junk values are set in advance, so the nulls and zeros expected below show that a failed
    // lookup writes its outputs.
    t_object *v = val(9);
    int32_t flags = 9;
    t_hashtab_entry *e = nullptr;
    EXPECT_EQ(hashtab_lookup(x, key(2), &v), -1);
    EXPECT_EQ(v, nullptr);
    // The key is present, yet the lookup fails: without a place for the value it reports an error
    // instead of acting as a test for presence.
    EXPECT_EQ(hashtab_lookup(x, key(1), nullptr), -1);
    v = val(9);
    EXPECT_EQ(hashtab_lookupflags(x, key(2), &v, &flags), -1);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(hashtab_lookupflags(x, key(1), &v, nullptr), -1);
    EXPECT_EQ(hashtab_lookupflags(x, key(1), &v, &flags), 0);
    EXPECT_EQ(v, val(5));
    EXPECT_EQ(flags, COLLFLAG_DATA);
    EXPECT_EQ(hashtab_lookupentry(x, key(1), &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->key, key(1));
    EXPECT_EQ(e->owner, x);
    // Sets the entry's flags outright: REF takes the place of DATA and is not added to it. Either
    // one keeps the integer 5 from being freed with the table.
    EXPECT_EQ(hashtab_keyflags(x, key(1), COLLFLAG_REF), 0);
    EXPECT_EQ(hashtab_getkeyflags(x, key(1)), COLLFLAG_REF);
    EXPECT_EQ(hashtab_keyflags(x, key(3), 0), -1);
    // An absent key reads the same as a present one without flags. Only hashtab_lookupflags or
    // hashtab_keyflags can tell the two apart.
    EXPECT_EQ(hashtab_getkeyflags(x, key(3)), 0);
    EXPECT_EQ(hashtab_delete(x, key(3)), -1);
    EXPECT_EQ(hashtab_chuckkey(x, key(3)), -1);
    freeTable(x);
}

TEST_F(HashTable, NullTableIsRefusedWithoutFault) {
    // The outputs start non-empty so that the checks can see them cleared by calls that have no
    // table to read.
    t_object *v = val(1);
    int32_t n = 4;
    t_symbol **keys = reinterpret_cast<t_symbol **>(val(1));
    EXPECT_EQ(hashtab_store(nullptr, key(1), val(1)), -1);
    EXPECT_EQ(hashtab_storelong(nullptr, key(1), 1), -1);
    EXPECT_EQ(hashtab_lookup(nullptr, key(1), &v), -1);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(hashtab_delete(nullptr, key(1)), -1);
    EXPECT_EQ(hashtab_clear(nullptr), -1);
    EXPECT_EQ(hashtab_chuck(nullptr), -1);
    // Calls that return a count or flags give 0 for no table, while most that report an error code
    // give -1. A size of 0 therefore does not prove that there is a table.
    EXPECT_EQ(hashtab_getsize(nullptr), 0);
    EXPECT_EQ(hashtab_getkeys(nullptr, &n, &keys), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(keys, nullptr);
    EXPECT_EQ(hashtab_getflags(nullptr), 0);
    EXPECT_EQ(hashtab_getkeyflags(nullptr, key(1)), 0);
    EXPECT_EQ(hashtab_findfirst(nullptr, reinterpret_cast<void **>(&v), linklist_match, nullptr), -1);
    EXPECT_EQ(hashtab_tolinklist(nullptr, nullptr), nullptr);
    EXPECT_EQ(hashtab_makeentrylist(nullptr), nullptr);
    EXPECT_EQ(hashtab_funall(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(hashtab_print(nullptr), -1);
    // These two return nothing to check, so coming back from them is the whole test.
    hashtab_readonly(nullptr, 1);
    hashtab_flags(nullptr, 1);
}

// ---- notifications ----

TEST_F(HashTable, StoresAndDeletesTellTheirClients) {
    t_hashtab *x = hashtab_new(0);
    Counted *a = makeCounted(1);
    hashtab_store(x, key(1), obj(a));
    // NONOTIFY on the entry silences both its store and its later removal, so this key leaves no
    // trace in the log.
    hashtab_storeflags(x, key(2), val(3), COLLFLAG_DATA | COLLFLAG_NONOTIFY);
    hashtab_delete(x, key(9)); // absent: nothing
    hashtab_delete(x, key(2)); // the entry says no
    hashtab_delete(x, key(1));
    auto told = NotifyLog::get().all();
    // Of two stores and three deletes only those of key 1 are told, one message each.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].message, "hashtab_entry_new");
    EXPECT_EQ(told[0].data, key(1));
    EXPECT_EQ(told[1].message, "hashtab_entry_free");
    EXPECT_EQ(told[1].data, key(1));
    EXPECT_TRUE(told[1].stillFound); // told before the entry goes...
    EXPECT_TRUE(told[1].valueAlive); // ...and before its value is freed
    EXPECT_TRUE(FreeLog::get().freed(1));

    NotifyLog::get().reset();
    // Set on the table, the flag also silences the table's own "hashtab_free", both from the clear
    // and from the final free.
    hashtab_flags(x, COLLFLAG_NONOTIFY);
    hashtab_store(x, key(1), val(0));
    hashtab_chuckkey(x, key(1));
    hashtab_clear(x);
    EXPECT_TRUE(NotifyLog::get().messages(x).empty());
    freeTable(x);
    EXPECT_TRUE(NotifyLog::get().messages(x).empty());
}

TEST_F(HashTable, ChuckClearAndFreeEachTellHashtabFreeOnce) {
    for (Op op : {Op::Chuck, Op::Clear, Op::Free}) {
        NotifyLog::get().reset();
        t_hashtab *x = hashtab_new(0);
        hashtab_storelong(x, key(1), 1);
        // The store above has logged "hashtab_entry_new". Clearing it leaves only what the
        // operation tells, which is one message for the table and none for the entry.
        NotifyLog::get().reset();
        apply(op, x);
        EXPECT_EQ(NotifyLog::get().messages(x), std::vector<std::string>{"hashtab_free"}) << opName(op);
        if (!tableGone(op)) freeTable(x);
    }
}

// A registered table's attached clients hear "hashtab_free" from a chuck:
// it is told before the table goes, and only once.
TEST_F(HashTable, ChuckTellsAttachedClientsBeforeTheTableGoes) {
    t_hashtab *x = hashtab_new(0);
    hashtab_storelong(x, key(1), 1);
    ASSERT_EQ(object_register(gensym("hashtab_test"), gensym("chucked"), x), x);
    Listener *client = newListener(1);
    ASSERT_NE(object_attach(gensym("hashtab_test"), gensym("chucked"), client), nullptr);
    // Drops anything the client heard while registering and attaching, so the count below covers
    // the chuck alone.
    heardLog().clear();
    NotifyLog::get().reset();
    EXPECT_EQ(hashtab_chuck(x), 0);
    size_t told = 0;
    // Each comparison adds 0 or 1, so the sum is the number of times this client heard the
    // message.
    for (const Heard &h : heardLog()) told += h.listener == client && h.msg == gensym("hashtab_free");
    EXPECT_EQ(told, 1u);
    // The table is gone by now. Its address serves only to pick its records out of the log.
    EXPECT_EQ(NotifyLog::get().messages(x), std::vector<std::string>{"hashtab_free"});
    freeobject(&client->ob);
}

TEST_F(HashTable, ChuckKeyTellsFirstAndNeverFrees) {
    t_hashtab *x = hashtab_new(0);
    Counted *a = makeCounted(1);
    hashtab_store(x, key(1), obj(a));
    NotifyLog::get().reset();
    EXPECT_EQ(hashtab_chuckkey(x, key(1)), 0);
    auto told = NotifyLog::get().all();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].message, "hashtab_entry_free");
    EXPECT_TRUE(told[0].stillFound);
    EXPECT_EQ(hashtab_getsize(x), 0);
    // Checked while the table still exists: the value has left it unfreed and is now the test's to
    // free.
    EXPECT_FALSE(FreeLog::get().freed(1));
    freeTable(x);
    freeobject(obj(a));
}

// ---- iterations ----

TEST_F(HashTable, FunallMayDeleteAnyKeyWhileItWalks) {
    t_hashtab *x = hashtab_new(3);
    std::vector<Counted *> values;
    for (uintptr_t k = 0; k < 9; ++k) {
        // The value's id equals its key, so the ids in the free log name the deleted keys
        // directly.
        values.push_back(makeCounted(int(k)));
        hashtab_store(x, key(k), obj(values.back()));
    }
    struct State {
        t_hashtab *table = nullptr;
        std::vector<uintptr_t> seen;
    } s;
    s.table = x;
    // Visiting key k deletes k itself when even, else k + 3 (a later entry
    // of the same slot).
    hashtab_funall(x, asMethod([](t_hashtab_entry *e, State *st) -> void * {
                       auto k = reinterpret_cast<uintptr_t>(e->key);
                       st->seen.push_back(k);
                       // 0 and 2 delete themselves. 3 deletes 6, 1 deletes 4 and 5 deletes 8
                       // before the walk reaches them, so these are not visited. 7 asks for 10,
                       // which is absent. That leaves 1, 3, 5 and 7.
                       hashtab_delete(st->table, key(k % 2 == 0 ? k : k + 3));
                       return nullptr;
                   }),
                   &s);
    // Slots: 0: 0 3 6; 1: 1 4 7; 2: 2 5 8.
    EXPECT_EQ(s.seen, (std::vector<uintptr_t>{0, 3, 1, 7, 2, 5}));
    auto ids = FreeLog::get().ids();
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), (std::set<int>{0, 2, 4, 6, 8}));
    EXPECT_EQ(hashtab_getsize(x), 4);
    freeTable(x);
}

// Clearing the table from inside a walk over it: the walk ends (nothing is
// left to visit) and nothing it stands on is freed under it.
TEST_F(HashTable, ClearingFromInsideAWalkEmptiesTheTableSafely) {
    for (bool sorted : {false, true}) {
        FreeLog::get().reset();
        t_hashtab *x = hashtab_new(3);
        for (uintptr_t k = 0; k < 9; ++k) hashtab_store(x, key(k), obj(makeCounted(int(k))));
        struct State {
            t_hashtab *table;
            int visits = 0;
        } s{x};
        auto visit = asMethod([](t_hashtab_entry *, State *st) -> void * {
            // Only the first visit clears. Any further visit would raise the count past 1 and show
            // that the walk went on to an entry already removed.
            if (st->visits++ == 0) hashtab_clear(st->table);
            return nullptr;
        });
        if (sorted)
            hashtab_funall_sorted(x, visit, &s, [](void *, void *) -> t_atom_long { return 0; });
        else
            hashtab_funall(x, visit, &s);
        EXPECT_EQ(s.visits, 1) << sorted;
        EXPECT_EQ(hashtab_getsize(x), 0) << sorted;
        // All nine values are freed by the clear, including that of the entry whose visit is still
        // running.
        EXPECT_EQ(FreeLog::get().ids().size(), 9u) << sorted;
        hashtab_storelong(x, key(4), 4); // still usable
        EXPECT_EQ(hashtab_getsize(x), 1) << sorted;
        freeTable(x);
    }
}

TEST_F(HashTable, FunallSortedFollowsTheComparison) {
    t_hashtab *x = hashtab_new(0);
    hashtab_flags(x, COLLFLAG_DATA);
    for (intptr_t v : {30, 10, 50, 20, 40}) hashtab_store(x, key(uintptr_t(v) * 7), val(v));
    std::vector<intptr_t> seen;
    hashtab_funall_sorted(x, asMethod([](t_hashtab_entry *e, std::vector<intptr_t> *out) -> void * {
                              out->push_back(reinterpret_cast<intptr_t>(e->value));
                              return nullptr;
                          }),
                          &seen, [](void *a, void *b) -> t_atom_long {
                              // The comparison is given entries, not values, and answers nonzero
                              // when the first may stand before the second. This one sorts by the
                              // value's bits, lowest first.
                              return static_cast<t_hashtab_entry *>(a)->value <= static_cast<t_hashtab_entry *>(b)->value;
                          });
    EXPECT_EQ(seen, (std::vector<intptr_t>{10, 20, 30, 40, 50}));
    freeTable(x);
}

TEST_F(HashTable, ObjfunallReachesOnlyObjectValues) {
    t_hashtab *x = hashtab_new(0);
    Counted *a = makeCounted(1), *b = makeCounted(2);
    hashtab_store(x, key(1), obj(a));
    // REF changes who frees the value, not what it is, so the walk still reaches it.
    hashtab_storeflags(x, key(2), obj(b), COLLFLAG_REF);
    hashtab_storelong(x, key(3), 12345); // an integer is never read as an address
    hashtab_storesym(x, key(4), gensym("x"));
    std::vector<int> seen;
    hashtab_objfunall(x, asMethod([](Counted *c, std::vector<int> *out) -> void * {
                          out->push_back(c->id);
                          return nullptr;
                      }),
                      &seen);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    freeTable(x);
    freeobject(obj(b));
}

TEST_F(HashTable, MethodallForwardsAllArgumentsToObjectValues) {
    // Static because the method below must be a plain function: a lambda that captures cannot be
    // converted to one.
    static intptr_t received = 0;
    // Built once per process, so running the test again does not register the class a second time.
    static t_class *c = [] {
        t_class *k = class_new("collections_test_hashreceiver", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_addmethod(k,
                        reinterpret_cast<method>(+[](void *, void *a1, void *, void *, void *, void *, void *, void *,
                                                     void *a8) -> void * {
                            received += reinterpret_cast<intptr_t>(a1) + reinterpret_cast<intptr_t>(a8);
                            return nullptr;
                        }),
                        "poke", ATOMTYPE_CANT, 0);
        return k;
    }();
    t_hashtab *x = hashtab_new(0);
    hashtab_store(x, key(1), static_cast<t_object *>(object_alloc(c)));
    hashtab_store(x, key(2), static_cast<t_object *>(object_alloc(c)));
    hashtab_storelong(x, key(3), 77);
    // The sum outlives a single run of the test, so it is set to zero before it is used.
    received = 0;
    // Each of the two objects adds its first and eighth arguments, 1 + 100, which makes 202. Using
    // the last argument shows that none is cut off, and the integer 77 is passed over.
    hashtab_methodall(x, gensym("poke"), val(1), val(0), val(0), val(0), val(0), val(0), val(0), val(100));
    EXPECT_EQ(received, 202);
    // An entry forwards by its message too.
    t_hashtab_entry *e = nullptr;
    hashtab_lookupentry(x, key(1), &e);
    // Goes to the value of key 1 alone and adds its first argument, 5, to 202.
    object_method(e, gensym("forward"), gensym("poke"), val(5), val(0), val(0), val(0), val(0), val(0), val(0));
    EXPECT_EQ(received, 207);
    freeTable(x);
}

TEST_F(HashTable, FindFirstTakesTheLowestSlotFirst) {
    t_hashtab *x = hashtab_new(5);
    hashtab_flags(x, COLLFLAG_DATA);
    hashtab_store(x, key(3), val(30));
    hashtab_store(x, key(1), val(10));
    // The search goes through the values as 10, 60, 20, 30. For "at least 15" it stops at 60, the
    // first match by position, although 20 is closer.
    hashtab_store(x, key(6), val(60)); // slot 1, after 1
    hashtab_store(x, key(2), val(20));
    void *found = nullptr;
    // The comparison gets the stored value itself, unlike that of hashtab_funall_sorted, which
    // gets entries.
    auto atLeast = [](void *v, void *min) -> t_atom_long { return reinterpret_cast<intptr_t>(v) >= reinterpret_cast<intptr_t>(min); };
    EXPECT_EQ(hashtab_findfirst(x, &found, atLeast, val(15)), 0);
    EXPECT_EQ(found, val(60));
    EXPECT_EQ(hashtab_findfirst(x, &found, atLeast, val(5)), 0);
    EXPECT_EQ(found, val(10));
    EXPECT_EQ(hashtab_findfirst(x, &found, atLeast, val(100)), -1);
    // A failed search clears the result, so the 10 found before does not linger.
    EXPECT_EQ(found, nullptr);
    freeTable(x);
}

TEST_F(HashTable, ToLinklistAndEntryListGoInKeyOrder) {
    t_hashtab *x = hashtab_new(3);
    Counted *a = makeCounted(1), *b = makeCounted(2);
    hashtab_store(x, key(4), obj(a));
    // Key 3 is in slot 0 and key 4 in slot 1, so b is listed before a although it was stored
    // later.
    hashtab_store(x, key(3), obj(b));
    t_linklist *values = hashtab_tolinklist(x, nullptr);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(linklist_getsize(values), 2);
    EXPECT_EQ(linklist_getindex(values, 0), obj(b));
    freeobject(reinterpret_cast<t_object *>(values)); // does not own the values
    EXPECT_EQ(FreeLog::get().count(), 0u);
    t_linklist *mine = linklist_new();
    // Without REF this list would own the values it is given, and freeing it would take them from
    // under the table.
    linklist_flags(mine, COLLFLAG_REF);
    EXPECT_EQ(hashtab_tolinklist(x, mine), mine);
    EXPECT_EQ(linklist_getsize(mine), 2);
    freeobject(reinterpret_cast<t_object *>(mine));

    t_linklist *entries = hashtab_makeentrylist(x);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(static_cast<t_hashtab_entry *>(linklist_getindex(entries, 1))->key, key(4));
    // The list holds the table's own entries. Chucking drops the list without freeing them, so the
    // table can still free both entries and their values.
    linklist_chuck(entries);
    freeTable(x);
    EXPECT_EQ(FreeLog::get().count(), 2u);
    t_hashtab *empty = hashtab_new(0);
    // No entries gives null and not an empty list, so callers must check before using the result.
    EXPECT_EQ(hashtab_makeentrylist(empty), nullptr);
    freeTable(empty);
}

// ---- concurrency and read-only mode ----

TEST_F(HashTable, ConcurrentStoresNeverDuplicateAKey) {
    constexpr int kThreads = 8, kKeys = 64, kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        FreeLog::get().reset();
        t_hashtab *x = hashtab_new(7); // a fresh table: slot lists are made under the race too
        // Holds the threads until all eight are running, so that they meet in the first stores,
        // where the slot lists are made.
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                // Every thread stores the same 64 keys, each with a value of its own id: thread 3
                // with key 5 makes id 197. The table owns the values, so each replacement must
                // free exactly one.
                for (int k = 0; k < kKeys; ++k) hashtab_store(x, key(uintptr_t(k)), obj(makeCounted(t * kKeys + k)));
            });
        for (auto &t : threads) t.join();
        ASSERT_EQ(hashtab_getsize(x), kKeys);
        int32_t n = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(x, &n, &keys);
        std::set<t_symbol *> distinct(keys, keys + n);
        EXPECT_EQ(distinct.size(), size_t(kKeys));
        sysmem_freeptr(keys);
        // Every replaced value was freed exactly once.
        EXPECT_EQ(FreeLog::get().count(), size_t(kThreads * kKeys - kKeys));
        // 512 values were made and 448 were freed by replacements. Freeing the table accounts for
        // the 64 that were left, so all 512 ids must then be in the log.
        freeTable(x);
        auto ids = FreeLog::get().ids();
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), size_t(kThreads * kKeys));
    }
}

TEST_F(HashTable, ConcurrentStoresLookupsAndDeletes) {
    t_hashtab *x = hashtab_new(0);
    hashtab_flags(x, COLLFLAG_DATA);
    std::barrier start(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < 2000; ++i) {
                // Each thread has its own range of keys, 20005 for thread 2 at step 5, so no other
                // thread can remove a key between its store and its lookup. The threads still meet
                // in the slots.
                uintptr_t k = uintptr_t(t * 10000 + i);
                hashtab_storelong(x, key(k), t_atom_long(k));
                t_atom_long v = 0;
                EXPECT_EQ(hashtab_lookuplong(x, key(k), &v), 0);
                EXPECT_EQ(v, t_atom_long(k));
                if (i % 2) hashtab_delete(x, key(k));
            }
        });
    for (auto &t : threads) t.join();
    // Every thread deletes its odd steps, 1000 of 2000, which leaves 4 times 1000 entries.
    EXPECT_EQ(hashtab_getsize(x), 4000);
    freeTable(x);
}

TEST_F(HashTable, ReadOnlyTablesWorkWithoutLocks) {
    t_hashtab *x = hashtab_new(0);
    hashtab_storelong(x, key(1), 1);
    // Reaches the slot lists that exist already. Lists made later take the setting from the table,
    // as slot 2 shows below.
    hashtab_readonly(x, 1);
    EXPECT_EQ(x->slots[1]->readonly, 1);
    hashtab_storelong(x, key(2), 2); // a slot list made now is read-only too
    EXPECT_EQ(x->slots[2]->readonly, 1);
    t_atom_long v = 0;
    EXPECT_EQ(hashtab_lookuplong(x, key(2), &v), 0);
    EXPECT_EQ(v, 2);
    // The mode does not protect the contents: storing and deleting still succeed.
    EXPECT_EQ(hashtab_delete(x, key(1)), 0);
    EXPECT_EQ(hashtab_getsize(x), 1);
    freeTable(x);
}

// ---- classes ----

TEST_F(HashTable, ClassesAreRegisteredAndAnswerTheirMessages) {
    ASSERT_NE(class_findbyname(gensym("nobox"), gensym("hashtab")), nullptr);
    ASSERT_NE(class_findbyname(gensym("nobox"), gensym("hashtab_entry")), nullptr);
    // The constructor argument follows the same rule as hashtab_new, so 10 becomes 11 slots.
    auto *x = static_cast<t_hashtab *>(object_new(gensym("nobox"), gensym("hashtab"), val(10)));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->slotcount, 11);
    EXPECT_EQ(object_method(x, gensym("class_hashtab")), val(1));
    // Needed before the store, since 33 is not an object that the table could own.
    object_method(x, gensym("flags"), val(COLLFLAG_DATA));
    object_method(x, gensym("store"), key(3), val(33));
    t_object *v = nullptr;
    object_method(x, gensym("lookup"), key(3), &v);
    EXPECT_EQ(v, val(33));
    // Message results come back as a pointer, so a count has to be cast back to an integer.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(x, gensym("getsize"))), 1);
    // Disposes of the table as the direct call does, so no freeTable follows.
    object_method(x, gensym("chuck"));
}
