// Quickmaps: pairs found from either side, replacement and dropping of one
// side, read-only tables and the class's messages.
#include <gtest/gtest.h>

#include "tessel/kernel/quickmap.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

// gensym gives the same pointer for the same text, so symbols are compared here by address.
t_symbol *S(const char *s) { return gensym(s); }

// Owns the quickmap and frees it at the end of the test, also when an ASSERT leaves early.
struct Map {
    t_quickmap *q = quickmap_new();
    ~Map() { object_free(q); }
    // Turns a failed lookup into null, so a test can compare a found partner and an absent key in
    // the same way.
    t_symbol *key1(const char *k) const {
        t_symbol *r = nullptr;
        return quickmap_lookup_key1(q, S(k), &r) == KERNEL_ERR_NONE ? r : nullptr;
    }
    t_symbol *key2(const char *k) const {
        t_symbol *r = nullptr;
        return quickmap_lookup_key2(q, S(k), &r) == KERNEL_ERR_NONE ? r : nullptr;
    }
};

} // namespace

TEST(Quickmap, PairsAreFoundFromEitherSide) {
    Map m;
    ASSERT_NE(m.q, nullptr);
    EXPECT_EQ(object_classname(m.q), S("quickmap"));
    EXPECT_EQ(quickmap_add(m.q, S("a"), S("b")), KERNEL_ERR_NONE);
    EXPECT_EQ(m.key1("a"), S("b"));
    EXPECT_EQ(m.key2("b"), S("a"));
}

TEST(Quickmap, ALaterPairReplacesOnlyItsOwnKeys) {
    Map m;
    quickmap_add(m.q, S("a"), S("b"));
    // Each side is a table of its own. After this add the first holds a to c, and the second holds
    // both b to a and c to a.
    quickmap_add(m.q, S("a"), S("c"));
    EXPECT_EQ(m.key1("a"), S("c"));
    EXPECT_EQ(m.key2("b"), S("a"));
    EXPECT_EQ(m.key2("c"), S("a"));

    // Takes out a on the first side and c on the second. The older entry for b is not part of this
    // pair, so it goes on naming a.
    EXPECT_EQ(quickmap_drop(m.q, S("a"), S("c")), KERNEL_ERR_NONE);
    EXPECT_EQ(m.key1("a"), nullptr);
    EXPECT_EQ(m.key2("c"), nullptr);
    EXPECT_EQ(m.key2("b"), S("a"));
}

TEST(Quickmap, AbsentKeysAndNullArgumentsGiveMinusOne) {
    Map m;
    t_symbol *r = S("untouched");
    EXPECT_EQ(quickmap_lookup_key1(m.q, S("nothing"), &r), KERNEL_ERR_GENERIC);
    EXPECT_EQ(quickmap_lookup_key2(m.q, S("nothing"), &r), KERNEL_ERR_GENERIC);
    EXPECT_EQ(quickmap_lookup_key1(m.q, S("nothing"), nullptr), KERNEL_ERR_GENERIC);
    // For a null map add and drop only have to report some error, while the lookups must give the
    // generic one.
    EXPECT_NE(quickmap_add(nullptr, S("a"), S("b")), KERNEL_ERR_NONE);
    EXPECT_NE(quickmap_drop(nullptr, S("a"), S("b")), KERNEL_ERR_NONE);
    EXPECT_EQ(quickmap_lookup_key1(nullptr, S("a"), &r), KERNEL_ERR_GENERIC);
    quickmap_readonly(nullptr, 1);
    // Both symbols exist but were never added, and dropping such a pair is an error, not a silent
    // success.
    EXPECT_EQ(quickmap_drop(m.q, S("never"), S("stored")), KERNEL_ERR_GENERIC);
}

TEST(Quickmap, ReadOnlyMapsStillAnswerLookups) {
    Map m;
    quickmap_add(m.q, S("x"), S("y"));
    quickmap_readonly(m.q, 1);
    EXPECT_EQ(m.key1("x"), S("y"));
    EXPECT_EQ(m.key2("y"), S("x"));
    // The map is made writable again before the add, which then replaces y with z for x.
    quickmap_readonly(m.q, 0);
    EXPECT_EQ(quickmap_add(m.q, S("x"), S("z")), KERNEL_ERR_NONE);
    EXPECT_EQ(m.key1("x"), S("z"));
}

TEST(Quickmap, MessagesAreTheFunctions) {
    Map m;
    object_method(m.q, S("add"), S("k1"), S("k2"));
    t_symbol *r = nullptr;
    // object_method returns a pointer-sized value, so the error code goes through intptr_t before
    // it is narrowed; the symbol itself comes back through r.
    EXPECT_EQ(t_max_err(intptr_t(object_method(m.q, S("lookup_key1"), S("k1"), &r))), KERNEL_ERR_NONE);
    EXPECT_EQ(r, S("k2"));
    EXPECT_EQ(t_max_err(intptr_t(object_method(m.q, S("lookup_key2"), S("k2"), &r))), KERNEL_ERR_NONE);
    EXPECT_EQ(r, S("k1"));
    object_method(m.q, S("drop"), S("k1"), S("k2"));
    EXPECT_EQ(m.key1("k1"), nullptr);
}
