/*
 * Checks a bounded list of symbols that keeps the newest first, by changing it and then reading
 * all of it back as one line of text. Comparing that text covers order, duplicates and length at
 * once. Returned symbols are compared as pointers, which works because gensym gives the same
 * pointer for the same name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/fifo.h"

namespace {

std::string contents(t_fifo *f) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // The atoms arrive in a new array that the caller must free.
    fifo_getatoms(f, &ac, &av);
    std::string s;
    for (t_atom_long i = 0; i < ac; ++i) s += std::string(i ? " " : "") + atom_getsym(av + i)->s_name;
    sysmem_freeptr(av);
    return s;
}

std::vector<t_atom> symbols(std::initializer_list<const char *> names) {
    std::vector<t_atom> out;
    for (const char *n : names) {
        t_atom a;
        atom_setsym(&a, gensym(n));
        out.push_back(a);
    }
    return out;
}

} // namespace

TEST(Fifo, PushingPastTheCapacityDropsTheOldest) {
    t_fifo *f = fifo_new(3);
    EXPECT_EQ(fifo_push(f, gensym("a")), nullptr);
    fifo_push(f, gensym("b"));
    fifo_push(f, gensym("c"));
    // A push returns the symbol it drops, or null while there is room.
    EXPECT_EQ(fifo_push(f, gensym("d")), gensym("a"));
    EXPECT_EQ(contents(f), "d c b");

    // Touching a symbol already present moves it to the front. The length stays the same, so
    // nothing is dropped.
    EXPECT_EQ(fifo_touch(f, gensym("b")), nullptr);
    EXPECT_EQ(contents(f), "b d c");
    EXPECT_EQ(fifo_touch(f, gensym("b")), nullptr); // already first: nothing
    EXPECT_EQ(contents(f), "b d c");
    EXPECT_EQ(fifo_touch(f, gensym("e")), gensym("c")); // absent: pushed
    EXPECT_EQ(contents(f), "e b d");
    object_free(f);
}

TEST(Fifo, AtomsGoInByTheirFlags) {
    struct Case {
        std::vector<t_atom> atoms;
        int32_t flags;
        const char *contents;
    };
    // Without flags the array's order is kept; with FIFO_FLAG_FORWARD the last atom ends up first.
    const Case cases[] = {
        {symbols({"x", "y", "z"}), 0, "x y z"},
        {symbols({"x", "y", "z"}), FIFO_FLAG_FORWARD, "z y x"},
        {symbols({"a", "a"}), FIFO_FLAG_TOUCH, "a"},
        {symbols({"a", "a"}), 0, "a a"},
        {symbols({"p", "q", "r", "s", "t"}), 0, "p q r"}, // trimmed to the capacity
    };
    object_free(fifo_new(1)); // the class is built on first use, which may be this test
    for (const Case &c : cases) {
        t_fifo *f = static_cast<t_fifo *>(object_new(gensym("nobox"), gensym("fifo"), 3));
        ASSERT_NE(f, nullptr);
        fifo_putatoms(f, t_atom_long(c.atoms.size()), c.atoms.data(), c.flags);
        EXPECT_EQ(contents(f), c.contents) << c.flags;
        object_free(f);
    }
}

TEST(Fifo, AnEmptyFifoGivesNoAtoms) {
    t_fifo *f = fifo_new(10);
    // Both outputs start with wrong values, so the test fails unless the call overwrites them.
    t_atom_long ac = 5;
    t_atom *av = reinterpret_cast<t_atom *>(1);
    EXPECT_EQ(fifo_getatoms(f, &ac, &av), 0);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    object_free(f);
}
