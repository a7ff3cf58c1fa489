// Atom arrays: setting in place and by replacement, copies out, index
// operations, appends, removal, ownership of object atoms, duplicates and
// clones, and the class's messages.
#include <gtest/gtest.h>

#include <vector>

#include "support/console_capture.h"
#include "tests/kernel/counted_object.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

// Builds the atoms by value, so the vector must outlive any call given its data(). In a call such
// as atomarray_appendatom(x, &longs({9})[0]) the temporary lasts until the full expression ends,
// which is long enough for the callee to read the atom.
std::vector<t_atom> longs(std::initializer_list<t_atom_long> values) {
    std::vector<t_atom> out;
    for (t_atom_long v : values) {
        t_atom a;
        atom_setlong(&a, v);
        out.push_back(a);
    }
    return out;
}

// Reads w_long without looking at a_type, so the result means something only for arrays of longs.
// The count starts at 0, so the loop adds nothing if the getter writes nothing.
std::vector<t_atom_long> contents(t_atomarray *x) {
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(x, &ac, &av);
    std::vector<t_atom_long> out;
    for (int32_t i = 0; i < ac; ++i) out.push_back(av[i].a_w.w_long);
    return out;
}

// Only stores the pointer. Who frees the object depends on whether the atom ends up in an array
// flagged ATOMARRAY_FLAG_FREECHILDREN; otherwise the test has to free it.
t_atom objAtom(void *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// A class that answers "object_clone" with a new instance carrying id + 100.
t_class *clonableClass() {
    // The class is made on the first call and kept in a static. The clone method calls
    // clonableClass() again, which is fine because it runs when the message is sent, after the
    // static is set; calling it during initialization would re-enter the static.
    static t_class *c = [] {
        t_class *k = class_new("atomarray_test_clonable", nullptr, reinterpret_cast<method>(countedFree),
                               int32_t(sizeof(Counted)), nullptr, 0);
        // The added 100 lets the free log tell a copy from its source: cloning id 1 gives id 101.
        class_addmethod(k, asMethod([](Counted *x) -> void * {
                            auto *copy = static_cast<Counted *>(object_alloc(clonableClass()));
                            copy->id = x->id + 100;
                            return copy;
                        }),
                        "object_clone", ATOMTYPE_CANT, 0);
        return k;
    }();
    return c;
}

Counted *makeClonable(int id) {
    auto *x = static_cast<Counted *>(object_alloc(clonableClass()));
    x->id = id;
    return x;
}

} // namespace

TEST(AtomArray, NewCopiesTheAtomsAndAnEmptyArrayHasNoBlock) {
    auto in = longs({1, 2, 3});
    t_atomarray *x = atomarray_new(3, in.data());
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("atomarray"));
    EXPECT_EQ(contents(x), (std::vector<t_atom_long>{1, 2, 3}));
    EXPECT_EQ(atomarray_getflags(x), 0);
    // Changing the source after construction must not reach the array: element 0 still reads 1, so
    // the atoms were copied.
    in[0].a_w.w_long = 99;
    EXPECT_EQ(contents(x)[0], 1);
    object_free(x);

    t_atomarray *e = atomarray_new(0, nullptr);
    // Both outputs start at values an empty array cannot give, -1 and a non-null pointer, so
    // reading back 0 and null proves that the call wrote them.
    int32_t ac = -1;
    t_atom *av = reinterpret_cast<t_atom *>(1);
    EXPECT_EQ(atomarray_getatoms(e, &ac, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(atomarray_getsize(e), 0);
    // The count pointer is required even when the array itself is valid and empty.
    EXPECT_EQ(atomarray_getatoms(e, nullptr, &av), KERNEL_ERR_GENERIC);
    object_free(e);
}

TEST(AtomArray, SetWithTheSameCountOverwritesInPlace) {
    auto a = longs({1, 2, 3});
    t_atomarray *x = atomarray_new(3, a.data());
    int32_t ac;
    // The block's address is taken before and after the set. With three atoms replaced by three it
    // must not change, so a pointer got earlier then sees the new values.
    t_atom *before, *after;
    atomarray_getatoms(x, &ac, &before);
    auto b = longs({4, 5, 6});
    EXPECT_EQ(atomarray_setatoms(x, 3, b.data()), KERNEL_ERR_NONE);
    atomarray_getatoms(x, &ac, &after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(contents(x), (std::vector<t_atom_long>{4, 5, 6}));

    // With a different count only the contents are checked; the address is not part of the rule
    // here.
    auto c = longs({7, 8});
    EXPECT_EQ(atomarray_setatoms(x, 2, c.data()), KERNEL_ERR_NONE);
    EXPECT_EQ(contents(x), (std::vector<t_atom_long>{7, 8}));
    // A null source is accepted when the count is 0, which empties the array. With a count of 2
    // the same null is an error, and a negative count is refused even with a valid source.
    EXPECT_EQ(atomarray_setatoms(x, 0, nullptr), KERNEL_ERR_NONE);
    EXPECT_EQ(atomarray_getsize(x), 0);
    EXPECT_EQ(atomarray_setatoms(x, 2, nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(atomarray_setatoms(x, -1, c.data()), KERNEL_ERR_GENERIC);
    object_free(x);
}

TEST(AtomArray, CopyAtomsFillsTheCallersArrayOrANewBlock) {
    auto a = longs({1, 2, 3, 4, 5});
    t_atomarray *x = atomarray_new(5, a.data());
    t_atom mine[2];
    // On entry the count is the capacity of the caller's array. With room for 2 and 5 atoms held,
    // two are copied, the count stays 2 and the pointer still leads to mine.
    t_atom_long ac = 2;
    t_atom *av = mine;
    EXPECT_EQ(atomarray_copyatoms(x, &ac, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(av, mine);
    EXPECT_EQ(mine[1].a_w.w_long, 2);

    // A count of 0 asks for a new block even though the pointer is not null. The pointer is then
    // replaced, the count becomes 5, and the caller must release the block with sysmem_freeptr.
    ac = 0;
    av = mine;
    EXPECT_EQ(atomarray_copyatoms(x, &ac, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(ac, 5);
    ASSERT_NE(av, mine);
    EXPECT_EQ(av[4].a_w.w_long, 5);
    sysmem_freeptr(av);

    EXPECT_EQ(atomarray_copyatoms(nullptr, &ac, &av), KERNEL_ERR_GENERIC);
    EXPECT_EQ(atomarray_copyatoms(x, nullptr, &av), KERNEL_ERR_GENERIC);
    object_free(x);
}

TEST(AtomArray, IndexOperationsRefuseIndexesOutside) {
    auto a = longs({10, 20, 30});
    t_atomarray *x = atomarray_new(3, a.data());
    t_atom out;
    // Index 2 is the last valid one for three atoms, next to the refused index 3 below.
    EXPECT_EQ(atomarray_getindex(x, 2, &out), KERNEL_ERR_NONE);
    EXPECT_EQ(out.a_w.w_long, 30);
    t_atom v = longs({99})[0];
    EXPECT_EQ(atomarray_setindex(x, 0, &v), KERNEL_ERR_NONE);
    EXPECT_EQ(contents(x), (std::vector<t_atom_long>{99, 20, 30}));
    // The values cover below the range, the first index past the end, and far past it. Reading and
    // writing must both refuse them.
    for (t_atom_long bad : {-1, 3, 1000}) {
        EXPECT_EQ(atomarray_getindex(x, bad, &out), KERNEL_ERR_GENERIC);
        EXPECT_EQ(atomarray_setindex(x, bad, &v), KERNEL_ERR_GENERIC);
    }
    EXPECT_EQ(atomarray_getindex(x, 0, nullptr), KERNEL_ERR_GENERIC);
    object_free(x);
}

TEST(AtomArray, AppendsGrowTheBlockAndAcceptTheirOwnAtoms) {
    t_atomarray *x = atomarray_new(0, nullptr);
    auto a = longs({1, 2});
    EXPECT_EQ(atomarray_appendatoms(x, 2, a.data()), KERNEL_ERR_NONE);
    // The single-atom form continues where the two-atom append ended, so 1, 2 becomes 1, 2, 1.
    EXPECT_EQ(atomarray_appendatom(x, &a[0]), KERNEL_ERR_NONE);
    EXPECT_EQ(contents(x), (std::vector<t_atom_long>{1, 2, 1}));

    int32_t ac;
    t_atom *own;
    atomarray_getatoms(x, &ac, &own);
    // The source is the array's own block. Growing may move that block, so the append must not
    // read the atoms through a stale address; 1, 2, 1 has to come out doubled.
    EXPECT_EQ(atomarray_appendatoms(x, ac, own), KERNEL_ERR_NONE);
    EXPECT_EQ(contents(x), (std::vector<t_atom_long>{1, 2, 1, 1, 2, 1}));
    EXPECT_EQ(atomarray_appendatoms(x, 0, nullptr), KERNEL_ERR_NONE);
    // A null source with a non-zero count is refused and leaves the size at 6, while the null with
    // count 0 just above is a successful append of nothing.
    EXPECT_EQ(atomarray_appendatoms(x, 1, nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(atomarray_getsize(x), 6);
    object_free(x);
}

// Short arrays made with their atoms keep them in the object's own block;
// every change must read and move them as it does a block of their own.
TEST(AtomArray, ShortArraysMadeWithAtomsChangeLikeAnyOther) {
    // Each change runs on a fresh array holding 1, 2, 3, and expected is what the array must hold
    // afterwards. The lambdas capture nothing, which is what lets them convert to plain function
    // pointers.
    struct Case {
        const char *name;
        void (*change)(t_atomarray *);
        std::vector<t_atom_long> expected;
    } cases[] = {
        {"append within", [](t_atomarray *x) {
             // Removing index 2 first leaves 1, 2, so the appended 9 brings the count back to
             // three, the number the array was made with.
             atomarray_chuckindex(x, 2);
             atomarray_appendatom(x, &longs({9})[0]);
         },
         {1, 2, 9}},
        {"append past", [](t_atomarray *x) { auto a = longs({7, 8}); atomarray_appendatoms(x, 2, a.data()); },
         {1, 2, 3, 7, 8}},
        {"append itself",
         [](t_atomarray *x) {
             // The count and pointer are read before the append and describe the array's own three
             // atoms, so the source lies in the storage being extended.
             int32_t ac;
             t_atom *own;
             atomarray_getatoms(x, &ac, &own);
             atomarray_appendatoms(x, ac, own);
         },
         {1, 2, 3, 1, 2, 3}},
        {"set fewer", [](t_atomarray *x) { auto a = longs({5}); atomarray_setatoms(x, 1, a.data()); }, {5}},
        {"set more", [](t_atomarray *x) { auto a = longs({5, 6, 7, 8}); atomarray_setatoms(x, 4, a.data()); },
         {5, 6, 7, 8}},
        {"set more, then fewer",
         [](t_atomarray *x) {
             // Nine atoms go well beyond the original three, then two are set again. The second
             // source starts at offset 7, where the values are 12 and 13.
             auto a = longs({5, 6, 7, 8, 9, 10, 11, 12, 13});
             atomarray_setatoms(x, 9, a.data());
             atomarray_setatoms(x, 2, a.data() + 7);
         },
         {12, 13}},
        {"own tail", [](t_atomarray *x) {
             // The source begins one atom into the array's own storage, so source and destination
             // can overlap. Setting 2, 3 over 1, 2 must read each atom before it is overwritten;
             // copying from the back in place would give 3, 3.
             int32_t ac;
             t_atom *own;
             atomarray_getatoms(x, &ac, &own);
             atomarray_setatoms(x, 2, own + 1);
         },
         {2, 3}},
        {"clear and append", [](t_atomarray *x) {
             // Clearing must leave an array that still accepts atoms, with the new one landing at
             // index 0.
             atomarray_clear(x);
             atomarray_appendatom(x, &longs({4})[0]);
         }, {4}},
        {"deserialize", [](t_atomarray *x) { atomarray_deserializeblob(x, 0, "[ 4, 5, 6, 7 ]"); }, {4, 5, 6, 7}},
        {"deserialize short", [](t_atomarray *x) { atomarray_deserializeblob(x, 0, "[ 4 ]"); }, {4}},
    };
    for (const Case &c : cases) {
        auto a = longs({1, 2, 3});
        t_atomarray *x = atomarray_new(3, a.data());
        c.change(x);
        EXPECT_EQ(contents(x), c.expected) << c.name;
        // The duplicate is compared as well, so each change must leave a state that can be copied,
        // not just read. Freeing the copy before the source checks that both can be released
        // separately.
        t_atomarray *copy = atomarray_duplicate(x);
        EXPECT_EQ(contents(copy), c.expected) << c.name;
        object_free(copy);
        object_free(x);
    }
}

// A short array that owns objects hands them over on deserializing and frees
// the old ones once.
TEST(AtomArray, DeserializingAShortArrayFreesWhatItOwned) {
    // The log is shared between tests, so it has to be emptied before ids are compared.
    FreeLog::get().reset();
    t_atom held = objAtom(makeCounted(1));
    t_atomarray *x = atomarray_new(1, &held);
    // From here the array owns the counted object, and the test must not free it itself.
    atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);
    EXPECT_EQ(atomarray_deserializeblob(x, 0, "[ 1, 2 ]"), KERNEL_ERR_NONE);
    // The old object is already freed when deserializing returns, not later with the array.
    EXPECT_EQ(FreeLog::get().ids(), (std::vector<int>{1}));
    EXPECT_EQ(contents(x), (std::vector<t_atom_long>{1, 2}));
    object_free(x);
    // The list is still a single 1, so freeing the array did not free the replaced object again.
    EXPECT_EQ(FreeLog::get().ids(), (std::vector<int>{1}));
}

TEST(AtomArray, ChuckIndexRemovesOneAtom) {
    auto a = longs({1, 2, 3});
    t_atomarray *x = atomarray_new(3, a.data());
    EXPECT_EQ(atomarray_chuckindex(x, 2), KERNEL_ERR_NONE);
    EXPECT_EQ(contents(x), (std::vector<t_atom_long>{1, 2}));
    // Index 2 was valid one call earlier but is now one past the end. The refused calls must leave
    // 1, 2 untouched.
    EXPECT_EQ(atomarray_chuckindex(x, 2), KERNEL_ERR_GENERIC);
    EXPECT_EQ(atomarray_chuckindex(x, -1), KERNEL_ERR_GENERIC);
    EXPECT_EQ(contents(x), (std::vector<t_atom_long>{1, 2}));
    // Removing from the front moves the rest down, so the remaining 2 is then found at index 0 and
    // can be removed the same way.
    EXPECT_EQ(atomarray_chuckindex(x, 0), KERNEL_ERR_NONE);
    EXPECT_EQ(contents(x), (std::vector<t_atom_long>{2}));
    EXPECT_EQ(atomarray_chuckindex(x, 0), KERNEL_ERR_NONE);
    EXPECT_EQ(atomarray_getsize(x), 0);
    object_free(x);
}

TEST(AtomArray, OwnedObjectsAreFreedOnlyWithTheArray) {
    FreeLog::get().reset();
    Counted *a = makeCounted(1), *b = makeCounted(2), *c = makeCounted(3), *d = makeCounted(4);
    // The null object atom is there so that removal and replacement also meet an entry with
    // nothing to free.
    t_atom atoms[3] = {objAtom(a), objAtom(b), objAtom(nullptr)};
    t_atomarray *x = atomarray_new(3, atoms);
    atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);

    atomarray_chuckindex(x, 0); // a leaves without being freed
    t_atom others[2] = {objAtom(c), objAtom(nullptr)};
    // After the removal the array holds two atoms, so this set has the same count as the array.
    atomarray_setatoms(x, 2, others); // b and the null leave; c and a null stay
    EXPECT_EQ(FreeLog::get().count(), 0u);
    // Clearing frees nothing even though the flag is set. An object that leaves before the array
    // is freed goes back to whoever holds its pointer.
    atomarray_clear(x);
    EXPECT_EQ(FreeLog::get().count(), 0u);

    t_atom last = objAtom(d);
    // The flag survives the clear, so an object appended afterwards is owned again.
    atomarray_appendatom(x, &last);
    object_free(x);
    EXPECT_EQ(FreeLog::get().ids(), std::vector<int>{4});
    // These three left the array earlier and still belong to the test. They are freed after the
    // log is compared, as their ids would otherwise appear in it.
    for (Counted *o : {a, b, c}) object_free(o);
}

// A deeply nested file read into arrays of arrays is freed from the top:
// the free must not recurse once per level, and still frees every level.
TEST(AtomArray, ArraysNestedDeeplyAreFreedWithoutRecursion) {
    // Large enough that one or more stack frames per level would be likely to exhaust the stack.
    constexpr int kDepth = 300000;
    FreeLog::get().reset();
    // The counted object sits at the very bottom, so finding id 9 in the log shows that the free
    // reached the innermost array.
    t_atom leaf = objAtom(makeCounted(9));
    t_atomarray *inner = atomarray_new(1, &leaf);
    atomarray_flags(inner, ATOMARRAY_FLAG_FREECHILDREN);
    // Each new array takes ownership of the previous one through its flag, so after the loop a
    // single free of the outermost releases the whole chain.
    for (int i = 0; i < kDepth; ++i) {
        t_atom a = objAtom(inner);
        t_atomarray *outer = atomarray_new(1, &a);
        atomarray_flags(outer, ATOMARRAY_FLAG_FREECHILDREN);
        inner = outer;
    }
    object_free(inner);
    EXPECT_EQ(FreeLog::get().ids(), std::vector<int>{9});
}

TEST(AtomArray, DuplicateOwnsNothing) {
    FreeLog::get().reset();
    Counted *a = makeCounted(7);
    t_atom atom = objAtom(a);
    t_atomarray *x = atomarray_new(1, &atom);
    atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);
    // The duplicate holds the same object pointer as x, but without the ownership flag. Were the
    // flag copied too, freeing both arrays would free object 7 twice.
    t_atomarray *dup = atomarray_duplicate(x);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(atomarray_getflags(dup), 0);
    object_free(dup);
    EXPECT_EQ(FreeLog::get().count(), 0u);
    object_free(x);
    EXPECT_EQ(FreeLog::get().ids(), std::vector<int>{7});
    EXPECT_EQ(atomarray_duplicate(nullptr), nullptr);
}

TEST(AtomArray, CloneHoldsClonesAndNullForWhatCannotBeCloned) {
    FreeLog::get().reset();
    Counted *clonable = makeClonable(1);
    Counted *plain = makeCounted(2);
    // One atom for each outcome: an object that can be cloned, one that cannot, a null object, and
    // a long that is simply copied.
    t_atom atoms[4] = {objAtom(clonable), objAtom(plain), objAtom(nullptr), longs({5})[0]};
    t_atomarray *x = atomarray_new(4, atoms);
    atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);

    // The capture must exist before the clone runs, since the messages about entries that cannot
    // be cloned are written during that call.
    DebugOutputCapture debug;
    t_atomarray *copy = atomarray_clone(x);
    std::string out = debug.take();
    ASSERT_NE(copy, nullptr);
    // Unlike a duplicate, a clone keeps the ownership flag, because the objects in it are its own.
    EXPECT_EQ(atomarray_getflags(copy), ATOMARRAY_FLAG_FREECHILDREN);
    t_atom got;
    atomarray_getindex(copy, 0, &got);
    ASSERT_NE(got.a_w.w_obj, nullptr);
    EXPECT_NE(got.a_w.w_obj, &clonable->ob);
    EXPECT_EQ(reinterpret_cast<Counted *>(got.a_w.w_obj)->id, 101);
    atomarray_getindex(copy, 1, &got);
    EXPECT_EQ(got.a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(got.a_w.w_obj, nullptr); // never the source's object: no shared ownership
    atomarray_getindex(copy, 3, &got);
    EXPECT_EQ(got.a_w.w_long, 5);
    // The object is named by its class, while the null object is reported with <NULL> in place of
    // a class name.
    EXPECT_NE(out.find("atomarray_clone: non-clonable entity; class is collections_test_counted"), std::string::npos);
    EXPECT_NE(out.find("atomarray_clone: non-clonable entity; class is <NULL>"), std::string::npos);

    object_free(copy);
    // Only the cloned object is freed here; the two null entries add nothing to the log. Freeing x
    // then adds ids 1 and 2, which makes three.
    EXPECT_EQ(FreeLog::get().ids(), std::vector<int>{101});
    object_free(x);
    EXPECT_EQ(FreeLog::get().count(), 3u);
}

TEST(AtomArray, FunallVisitsEveryAtomInOrder) {
    auto a = longs({3, 1, 2});
    t_atomarray *x = atomarray_new(3, a.data());
    std::vector<t_atom_long> seen;
    // The callback gets a pointer to the atom and the caller's last argument, here the vector. The
    // values are out of numeric order, so the result shows array order.
    atomarray_funall(x, asMethod([](t_atom *at, std::vector<t_atom_long> *out) -> void * {
                         out->push_back(at->a_w.w_long);
                         return nullptr;
                     }),
                     &seen);
    EXPECT_EQ(seen, (std::vector<t_atom_long>{3, 1, 2}));
    object_free(x);
}

TEST(AtomArray, MessagesAreTheFunctions) {
    auto a = longs({1, 2});
    // The constructor takes the count as a pointer-sized argument followed by the atoms, so 2 is
    // cast to a pointer here. The setvalueof message below passes its count the same way.
    t_atomarray *x = static_cast<t_atomarray *>(object_new(gensym("nobox"), gensym("atomarray"),
                                                           reinterpret_cast<void *>(2), a.data()));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(intptr_t(object_method(x, gensym("getsize"))), 2);
    t_atom three = longs({3})[0];
    object_method(x, gensym("append"), &three);
    // The messages take a t_atom_long count, unlike the int32_t of atomarray_getatoms. Starting
    // from 0 and null asks getvalueof for a new block, which the test frees.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_method(x, gensym("getvalueof"), &ac, &av);
    EXPECT_EQ(ac, 3);
    sysmem_freeptr(av);
    // This pointer leads to the array's own atoms, so it is not freed, and it should not be used
    // after the setvalueof below.
    t_atom *own = nullptr;
    object_method(x, gensym("getatoms64"), &ac, &own);
    EXPECT_EQ(ac, 3);
    EXPECT_NE(own, nullptr);
    object_method(x, gensym("setvalueof"), reinterpret_cast<void *>(1), &three);
    EXPECT_EQ(contents(x), std::vector<t_atom_long>{3});
    auto *dup = static_cast<t_atomarray *>(object_method(x, gensym("duplicate")));
    EXPECT_EQ(contents(dup), std::vector<t_atom_long>{3});
    object_free(dup);
    object_free(x);
}

TEST(AtomArray, NullArraysAreRefused) {
    t_atom a = longs({1})[0];
    EXPECT_EQ(atomarray_setatoms(nullptr, 1, &a), KERNEL_ERR_GENERIC);
    EXPECT_EQ(atomarray_appendatom(nullptr, &a), KERNEL_ERR_GENERIC);
    EXPECT_EQ(atomarray_chuckindex(nullptr, 0), KERNEL_ERR_GENERIC);
    EXPECT_EQ(atomarray_getsize(nullptr), 0);
    EXPECT_EQ(atomarray_clone(nullptr), nullptr);
    // These two calls return nothing to compare; the check is that they come back, with the
    // callback null as well.
    atomarray_clear(nullptr);
    atomarray_funall(nullptr, nullptr, nullptr);
    t_handle h = nullptr;
    EXPECT_EQ(atomarray_serializeblob(nullptr, &h), KERNEL_ERR_GENERIC);
    EXPECT_EQ(atomarray_deserializeblob(nullptr, 0, "[ 1 ]"), KERNEL_ERR_GENERIC);
}
