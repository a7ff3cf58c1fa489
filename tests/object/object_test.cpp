/*
 * Tests the life of an object from allocation to release, the ways of calling its methods, and the
 * registry that tells live objects from other addresses. Most tests allocate a small Thing from a
 * class that is built and registered on first use, while others make throwaway classes and free
 * them after their instances. Free functions record their runs in file-wide counters and a list,
 * which a test clears before it relies on them. Console captures pick up the messages that refused
 * calls post.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "object/class_record.h"
#include "object/liveness.h"
#include "support/console_capture.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

// The object header comes first, so a Thing pointer and a pointer to its header have the same
// address and can be cast into each other. The whole struct has to stay above 64 bytes, because a
// test further down probes addresses up to that offset and asserts the size.
struct Thing {
    t_object ob;
    t_atom_long value;
    t_object *target;
    char tail[24];
};

// These outlive a single test, so a test that checks an exact count or order resets the one it
// reads first. They are plain variables, so classes whose free functions touch them are not suited
// to the threaded test.
int objectFreeCalls = 0;
int superFreeCalls = 0;
std::vector<std::string> freeOrder;

void thingFree(Thing *) {
    ++objectFreeCalls;
    freeOrder.push_back("thing");
}
void superFree(Thing *) {
    ++superFreeCalls;
    freeOrder.push_back("super");
}
// Declared ahead because the two depend on each other: the class is built with this constructor,
// and the constructor allocates from the class.
void *thingNew(t_symbol *, int16_t argc, t_atom *argv);
t_class *thingClass();

// Returns the new count as a pointer, so a caller can tell from the result alone that the method
// ran and how often: 1 after the first call on a fresh object, 2 after the second.
void *thingBang(Thing *x) {
    x->value += 1;
    return reinterpret_cast<void *>(x->value);
}
// Names the object that takes over unanswered messages; a null target means there is none.
void *thingDecorator(Thing *x, t_symbol *) { return x->target; }
// The answer travels in rv and the return value is separate. 17 is a value the tests can recognise
// when it comes back through the typed call, and an empty argument list gives -1 without reading
// argv.
t_max_err thingGimmeback(Thing *, t_symbol *, int64_t argc, t_atom *argv, t_atom *rv) {
    rv->a_type = ATOMTYPE_LONG;
    rv->a_w.w_long = argc > 0 ? argv[0].a_w.w_long * argv[0].a_w.w_long : -1;
    return 17;
}
void *thingSet(Thing *x, t_atom_long v) {
    x->value = v;
    return nullptr;
}

// An argument that is absent or not an integer leaves value at the zero that allocation put there.
void *thingNew(t_symbol *, int16_t argc, t_atom *argv) {
    auto *x = static_cast<Thing *>(object_alloc(thingClass()));
    if (x && argc > 0 && argv[0].a_type == ATOMTYPE_LONG) x->value = argv[0].a_w.w_long;
    return x;
}

// Receives plain C values instead of atoms, so the declared argument types must match this
// signature. It allocates from thingClass, so the object it returns has that class whatever name
// it was created under.
void *typedThingNew(t_atom_long v, double) {
    auto *x = static_cast<Thing *>(object_alloc(thingClass()));
    if (x) x->value = v;
    return x;
}

t_class *thingClass() {
    // Initialisation of a static local runs once, so the class is registered a single time and
    // each later call returns the same pointer.
    static t_class *c = [] {
        t_class *k = class_new("object_test_thing", reinterpret_cast<method>(thingNew),
                               reinterpret_cast<method>(thingFree), int32_t(sizeof(Thing)), nullptr, ATOMTYPE_GIMME,
                               0);
        class_addmethod(k, reinterpret_cast<method>(thingBang), "bang", 0);
        class_addmethod(k, reinterpret_cast<method>(thingGimmeback), "square", ATOMTYPE_GIMMEBACK, 0);
        class_addmethod(k, reinterpret_cast<method>(thingSet), "set", ATOMTYPE_LONG, 0);
        // Same function as "bang" under a selector marked ATOMTYPE_CANT: the untyped call reaches
        // it and the typed call refuses it.
        class_addmethod(k, reinterpret_cast<method>(thingBang), "direct", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A class that forwards what it does not answer to another object.
t_class *decoratorClass() {
    static t_class *c = [] {
        // There is no constructor, so instances come straight from object_alloc. Using the Thing
        // layout gives them the target field that the decorator method reads.
        t_class *k = class_new("object_test_decorator", nullptr, nullptr, int32_t(sizeof(Thing)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(thingDecorator), "decorator", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

void freeSelfAgain(Thing *x) {
    // Counted before the nested call, so a second run of this function would show up as a count of
    // 2.
    ++objectFreeCalls;
    freeobject(&x->ob); // refused: the object is already being torn down
}

} // namespace

TEST(Object, AllocationFillsTheHeaderAndZeroesTheRest) {
    auto *x = static_cast<Thing *>(object_alloc(thingClass()));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->ob.o_magic, OBJECT_MAGIC);
    // The class is looked up from the header as well as through the public object_class further
    // down, and both must agree.
    EXPECT_EQ(tessel::object::classOf(&x->ob), thingClass());
    EXPECT_EQ(x->ob.o_inlet, nullptr);
    EXPECT_EQ(x->ob.o_outlet, nullptr);
    EXPECT_EQ(x->value, 0);
    EXPECT_EQ(x->target, nullptr);
    EXPECT_TRUE(tessel::object::isLiveObject(x));
    EXPECT_EQ(object_class(x), thingClass());
    EXPECT_EQ(object_classname(x), gensym("object_test_thing"));
    EXPECT_EQ(object_classname_compare(x, gensym("object_test_thing")), 1);
    // A null name counts as no match and does not fail.
    EXPECT_EQ(object_classname_compare(x, nullptr), 0);
    freeobject(&x->ob);
    // The pointer is used here as an address to look up, not to reach the memory, which has
    // already been released.
    EXPECT_FALSE(tessel::object::isLiveObject(x));
}

TEST(Object, NewAndNewTypedRunTheConstructor) {
    ASSERT_NE(thingClass(), nullptr); // registered on first use, which may be this test
    auto *a = static_cast<Thing *>(object_new(gensym("nobox"), gensym("object_test_thing"), nullptr, 0, nullptr));
    ASSERT_NE(a, nullptr);
    // No arguments were given, so this is the zero left by allocation.
    EXPECT_EQ(a->value, 0);
    t_atom v;
    v.a_type = ATOMTYPE_LONG;
    v.a_w.w_long = 41;
    auto *b = static_cast<Thing *>(object_new_typed(gensym("nobox"), gensym("object_test_thing"), 1, &v));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->value, 41);
    // An unknown class name gives a null object, so callers have to check the result.
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("object_test_no_such_class"), 0, nullptr), nullptr);
    freeobject(&a->ob);
    freeobject(&b->ob);

    // A typed constructor gets its atoms coerced.
    t_class *k = class_new("object_test_typed_ctor", reinterpret_cast<method>(typedThingNew), nullptr,
                           int32_t(sizeof(Thing)), nullptr, ATOMTYPE_LONG, ATOMTYPE_DEFFLOAT, 0);
    ASSERT_EQ(class_register(gensym("nobox"), k), 0);
    t_atom f;
    f.a_type = ATOMTYPE_FLOAT;
    f.a_w.w_float = 6.9;
    auto *c = static_cast<Thing *>(object_new_typed(gensym("nobox"), gensym("object_test_typed_ctor"), 1, &f));
    ASSERT_NE(c, nullptr);
    // The float 6.9 is cut to 6 when it is converted for the integer parameter, not rounded to 7.
    EXPECT_EQ(c->value, 6);
    freeobject(&c->ob);
}

TEST(Object, MethodCallsBySelector) {
    auto *x = static_cast<Thing *>(object_alloc(thingClass()));
    // The two selectors share one function and one counter, so the results 1 and 2 also show that
    // both calls reached the same object.
    EXPECT_EQ(object_method(x, gensym("bang")), reinterpret_cast<void *>(1));
    EXPECT_EQ(object_method(x, gensym("direct")), reinterpret_cast<void *>(2));
    EXPECT_EQ(object_method(x, gensym("object_test_missing")), nullptr);
    // thingClass adds no "classname" or "free" method, yet both selectors are answered.
    EXPECT_EQ(object_method(x, gensym("classname")), gensym("object_test_thing"));
    EXPECT_EQ(object_getmethod(x, gensym("bang")), reinterpret_cast<method>(thingBang));
    EXPECT_EQ(object_getmethod(x, gensym("free")), reinterpret_cast<method>(object_free));
    // A lookup that finds nothing still returns a callable function, method_false here and nullfn
    // in the direct variant, so testing the result for null does not reveal a missing method.
    EXPECT_EQ(object_getmethod(x, gensym("object_test_missing")), reinterpret_cast<method>(method_false));
    EXPECT_EQ(object_method_direct_getmethod(&x->ob, gensym("direct")), reinterpret_cast<method>(thingBang));
    EXPECT_EQ(object_method_direct_getmethod(&x->ob, gensym("object_test_missing")),
              reinterpret_cast<method>(nullfn));
    // The direct lookup has two halves, the function and the object to call it on. Here the object
    // is x itself; with a decorator it is a different one.
    EXPECT_EQ(object_method_direct_getobject(&x->ob, gensym("bang")), x);
    freeobject(&x->ob);
}

TEST(Object, RefusedCallsPostTheirWarnings) {
    tessel::test::ConsoleCapture console;
    auto *x = static_cast<Thing *>(object_alloc(thingClass()));
    // A live object with a null function is refused before any call through the pointer, and the
    // caller gets null.
    EXPECT_EQ(object_method_imp(x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_TRUE(console.contains("trying to call NULL method"));
    EXPECT_EQ(object_method(nullptr, gensym("bang")), nullptr);
    EXPECT_TRUE(console.contains("method bang called on invalid object"));
    // The typed call reports the same refusal as an error code, since its result would have gone
    // into an atom.
    EXPECT_EQ(object_method_typed(nullptr, gensym("bang"), 0, nullptr, nullptr), KERNEL_ERR_GENERIC);
    freeobject(&x->ob);
    // A freed object is refused without its memory being read.
    EXPECT_EQ(object_method(x, gensym("bang")), nullptr);
    // Runs over everything captured in this test, so a refusal posted with another kind, such as 1
    // for an error, would fail.
    for (auto &e : console.entries()) EXPECT_EQ(e.kind, 2) << e.text;
}

TEST(Object, SendingFreeToAnObjectFreesIt) {
    objectFreeCalls = 0;
    auto *x = static_cast<Thing *>(object_alloc(thingClass()));
    // The message releases the object, so there is no freeobject call after it; one would be a
    // second free.
    object_method(x, gensym("free"));
    EXPECT_EQ(objectFreeCalls, 1);
    EXPECT_FALSE(tessel::object::isLiveObject(x));
}

TEST(Object, FreeingTwiceIsReportedNotRepeated) {
    objectFreeCalls = 0;
    auto *x = static_cast<Thing *>(object_alloc(thingClass()));
    // Freed before the capture starts, so the message checked below can come from the second call
    // alone.
    freeobject(&x->ob);
    tessel::test::ConsoleCapture console;
    freeobject(&x->ob);
    EXPECT_EQ(objectFreeCalls, 1);
    char text[64];
    // The message contains the address in hexadecimal, so the expected text is built from x with
    // the same format.
    snprintf(text, sizeof text, "freeobject: %lx: bad object", (unsigned long)(uintptr_t)x);
    EXPECT_TRUE(console.contains(text));
    EXPECT_EQ(object_free(nullptr), KERNEL_ERR_INVALID_PTR);
    // A fresh capture is needed because the first one already contains this text and would match
    // without a new message.
    tessel::test::ConsoleCapture again;
    // A null pointer gives an error code, but an object that is already gone gives
    // KERNEL_ERR_NONE. The return value therefore does not prove that anything was freed.
    EXPECT_EQ(object_free(x), KERNEL_ERR_NONE); // handed on, and refused there
    EXPECT_TRUE(again.contains(text));
    EXPECT_EQ(objectFreeCalls, 1);
}

TEST(Object, AFreeFunctionFreeingItsOwnObjectIsRefused) {
    t_class *k = class_new("object_test_self_freeing", nullptr, reinterpret_cast<method>(freeSelfAgain),
                           int32_t(sizeof(Thing)), nullptr, 0);
    // The count of 1 at the end shows that the inner call did not start the free function again,
    // and the outer free still finished, since the object is no longer live.
    objectFreeCalls = 0;
    tessel::test::ConsoleCapture console;
    auto *x = static_cast<t_object *>(object_alloc(k));
    freeobject(x);
    EXPECT_EQ(objectFreeCalls, 1);
    EXPECT_TRUE(console.mentions(": bad object"));
    EXPECT_FALSE(tessel::object::isLiveObject(x));
    // The class was never registered and belongs to the test. It is freed last because its
    // instance refers to it.
    class_free(k);
}

TEST(Object, FreeFunctionsRunAlongTheSuperclassChain) {
    t_class *super = class_new("object_test_super", nullptr, reinterpret_cast<method>(superFree),
                               int32_t(sizeof(Thing)), nullptr, 0);
    t_class *sub = class_new("object_test_sub", nullptr, reinterpret_cast<method>(thingFree), int32_t(sizeof(Thing)),
                             nullptr, 0);
    // The link is set by hand on the record, before the instance is allocated and freed.
    sub->superclass = super;
    freeOrder.clear();
    freeobject(static_cast<t_object *>(object_alloc(sub)));
    // The subclass's function runs first, so it can still use what its superclass part owns before
    // that is released.
    EXPECT_EQ(freeOrder, (std::vector<std::string>{"thing", "super"}));
    class_free(sub);
    class_free(super);
}

TEST(Object, HeaderOnlyInstancesAreLiveObjects) {
    // Two pointers are less than a full t_object, which has at least the message list, inlet and
    // outlet pointers. The flag is set before allocation, so the allocator knows the instance is
    // this small.
    t_class *k = class_new("object_test_header_only", nullptr, nullptr, int32_t(2 * sizeof(void *)), nullptr, 0);
    k->header_only = 1;
    auto *x = static_cast<t_object *>(object_alloc(k));
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(tessel::object::isLiveObject(x));
    freeobject(x);
    class_free(k);
}

TEST(Object, TypedCallsByFirstType) {
    auto *x = static_cast<Thing *>(object_alloc(thingClass()));
    t_atom a, rv;
    a.a_type = ATOMTYPE_LONG;
    a.a_w.w_long = 9;
    // The method's own 17 comes back unchanged as the result of the call, while 9 times 9 arrives
    // in rv.
    EXPECT_EQ(object_method_typed(x, gensym("square"), 1, &a, &rv), 17);
    EXPECT_EQ(rv.a_type, ATOMTYPE_LONG);
    EXPECT_EQ(rv.a_w.w_long, 81);
    // A method that answers through an atom needs somewhere to put it, so a null result pointer is
    // refused.
    EXPECT_EQ(object_method_typed(x, gensym("square"), 1, &a, nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_method_typed(x, gensym("direct"), 0, nullptr, &rv), KERNEL_ERR_GENERIC);
    // rv held 81 from the earlier call. The refused call overwrites its type, so a stale answer
    // cannot be taken for a new one.
    EXPECT_EQ(rv.a_type, ATOMTYPE_NOTHING);
    // This method takes one integer and answers nothing, so a null result pointer is accepted.
    EXPECT_EQ(object_method_typed(x, gensym("set"), 1, &a, nullptr), KERNEL_ERR_NONE);
    EXPECT_EQ(x->value, 9);
    // A null selector takes the first atom when it is a symbol.
    t_atom withSel[2];
    withSel[0].a_type = ATOMTYPE_SYM;
    withSel[0].a_w.w_sym = gensym("set");
    // Copying the atom supplies the integer type; its number is then changed to 4, so the check
    // cannot pass on the 9 stored earlier.
    withSel[1] = a;
    withSel[1].a_w.w_long = 4;
    EXPECT_EQ(object_method_typed(x, nullptr, 2, withSel, nullptr), KERNEL_ERR_NONE);
    EXPECT_EQ(x->value, 4);
    // Here the caller supplies the function, and a null one is an error even though the class has
    // a "set" method.
    EXPECT_EQ(object_method_typedfun(x, nullptr, gensym("set"), 0, nullptr, nullptr), KERNEL_ERR_GENERIC);
    freeobject(&x->ob);
}

TEST(Object, DecoratorReceivesWhatTheObjectDoesNotAnswer) {
    auto *target = static_cast<Thing *>(object_alloc(thingClass()));
    auto *deco = static_cast<Thing *>(object_alloc(decoratorClass()));
    // The decorator holds a plain pointer and does not own the target, so the test frees both
    // objects.
    deco->target = &target->ob;
    EXPECT_EQ(object_method(deco, gensym("bang")), reinterpret_cast<void *>(1));
    EXPECT_EQ(target->value, 1);
    // The lookup returns the target and not the decorator, so the function and the object found by
    // the two direct calls belong together.
    EXPECT_EQ(object_method_direct_getobject(&deco->ob, gensym("bang")), target);
    EXPECT_EQ(object_method_direct_getmethod(&deco->ob, gensym("bang")), reinterpret_cast<method>(thingBang));
    // Without a target there is nowhere to forward to, and the call ends like one with an unknown
    // selector.
    deco->target = nullptr;
    EXPECT_EQ(object_method(deco, gensym("bang")), nullptr);
    freeobject(&deco->ob);
    freeobject(&target->ob);
}

TEST(Object, DefaultValueGetterNamesTheClass) {
    auto *x = static_cast<Thing *>(object_alloc(thingClass()));
    // Zero and null ask the getter to allocate the array. The caller then owns it and releases it
    // with sysmem_freeptr.
    int64_t argc = 0;
    t_atom *argv = nullptr;
    object_getvalueof(&x->ob, &argc, &argv);
    ASSERT_EQ(argc, 1);
    ASSERT_NE(argv, nullptr);
    EXPECT_EQ(argv[0].a_type, ATOMTYPE_SYM);
    EXPECT_STREQ(argv[0].a_w.w_sym->s_name, "object (object_test_thing)");
    sysmem_freeptr(argv);
    // Both outputs are required: a missing count is refused. The default setter takes no value at
    // all and returns the same error code.
    EXPECT_EQ(object_getvalueof(&x->ob, nullptr, &argv), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(object_setvalueof(&x->ob, 0, nullptr), KERNEL_ERR_INVALID_PTR);
    freeobject(&x->ob);
}

TEST(Object, GenericCloneCopiesTheInstanceButNotTheHeader) {
    auto *x = static_cast<Thing *>(object_alloc(thingClass()));
    x->value = 77;
    // Sits at the end of the struct, so finding it in the clone shows that the copy covers more
    // than the leading fields.
    std::strcpy(x->tail, "copied");
    auto *y = reinterpret_cast<Thing *>(object_clone_generic(&x->ob));
    ASSERT_NE(y, nullptr);
    EXPECT_NE(x, y);
    EXPECT_EQ(y->value, 77);
    EXPECT_STREQ(y->tail, "copied");
    EXPECT_EQ(y->ob.o_inlet, nullptr);
    // The clone is registered as an object in its own right and has to be freed separately from
    // the source.
    EXPECT_TRUE(tessel::object::isLiveObject(y));
    freeobject(&x->ob);
    freeobject(&y->ob);
}

// Quotes are removed as a pair. A single quote character is both first and last but is no pair, so
// it stays, as does text with an opening quote alone. Symbols are unique per text, so comparing
// pointers compares the names.
TEST(Object, UnquotedSymbols) {
    EXPECT_EQ(symbol_unquote(gensym("\"quoted text\"")), gensym("quoted text"));
    EXPECT_EQ(symbol_unquote(gensym("\"\"")), gensym(""));
    EXPECT_EQ(symbol_unquote(gensym("plain")), gensym("plain"));
    EXPECT_EQ(symbol_unquote(gensym("\"")), gensym("\""));
    EXPECT_EQ(symbol_unquote(gensym("\"half")), gensym("\"half"));
    EXPECT_EQ(symbol_unquote(nullptr), nullptr);
}

TEST(Object, ReadyMadeMethods) {
    EXPECT_EQ(method_true(nullptr), reinterpret_cast<void *>(1));
    EXPECT_EQ(method_false(nullptr), nullptr);
    // Both outputs start with something other than the empty answer, so the checks show that the
    // getter writes them.
    int64_t argc = 5;
    t_atom dummy;
    t_atom *argv = &dummy;
    EXPECT_EQ(object_attr_obsolete_getter(nullptr, nullptr, &argc, &argv), 0);
    EXPECT_EQ(argc, 0);
    EXPECT_EQ(argv, nullptr);
    EXPECT_EQ(object_attr_obsolete_setter(nullptr, nullptr, 0, nullptr), 0);
}

TEST(Object, PostSymPostsTheSymbolsText) {
    auto *x = static_cast<Thing *>(object_alloc(thingClass()));
    tessel::test::ConsoleCapture console;
    post_sym(&x->ob, gensym("object_test_posted"));
    error_sym(&x->ob, gensym("object_test_error"));
    // Stops the test before the indexing below if either message is missing or an extra one was
    // posted.
    ASSERT_EQ(console.entries().size(), 2u);
    EXPECT_EQ(console.entries()[0].kind, 0);
    EXPECT_EQ(console.entries()[0].text, "object_test_posted");
    EXPECT_EQ(console.entries()[1].kind, 1);
    // The entry also records which object the message was posted for.
    EXPECT_EQ(console.entries()[1].object, &x->ob);
    freeobject(&x->ob);
}

TEST(Liveness, RegistryFollowsAllocationAndFreeAcrossThreads) {
    // This class has no free function, so the threads never touch the unguarded counters and list
    // above. It is created on the main thread before any worker starts.
    static t_class *plain = class_new("object_test_plain", nullptr, nullptr, int32_t(sizeof(Thing)), nullptr, 0);
    constexpr int kThreads = 4, kRounds = 2000;
    // Failures are added up in an atomic and checked once on the main thread after all workers
    // have joined. Four threads with 2000 rounds each make 8000 allocations and frees.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                auto *x = static_cast<t_object *>(object_alloc(plain));
                if (!tessel::object::isLiveObject(x)) wrong.fetch_add(1);
                freeobject(x);
                // The address may be reused at once by another thread, so
                // only the calling thread's own view is checked before free.
            }
        });
    }
    for (auto &t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Liveness, AddressesNoObjectCanHaveAreNeverLive) {
    // Static storage starts as zeros and outlives the test. The 16-byte alignment makes its first
    // address one the registry accepts, while block + 8 is refused.
    alignas(16) static char block[64];
    EXPECT_FALSE(tessel::object::isLiveObject(nullptr));
    EXPECT_FALSE(tessel::object::isLiveObject(block));
    EXPECT_FALSE(tessel::object::isLiveObject(block + 1));
    EXPECT_FALSE(tessel::object::isLiveObject(reinterpret_cast<void *>(uintptr_t(1) << 60)));
    EXPECT_FALSE(tessel::object::registerLiveObject(block + 8));
    // A static pseudo-object registers itself and is then live.
    auto *fake = reinterpret_cast<t_object *>(block);
    // The registry does not look at who allocated the memory. For this test the block is given a
    // non-null message list and the magic number, and it counts as live once registered.
    fake->o_messlist = reinterpret_cast<t_messlist *>(block);
    fake->o_magic = OBJECT_MAGIC;
    EXPECT_TRUE(tessel::object::registerLiveObject(block));
    EXPECT_TRUE(tessel::object::isLiveObject(block));
    // Being live takes both a registry entry and the magic number. Clearing the magic alone ends
    // it, although the entry remains until it is removed.
    fake->o_magic = 0;
    EXPECT_FALSE(tessel::object::isLiveObject(block)); // registered but torn down
    // The block is never freed as an object, so its entry has to be removed by hand; otherwise the
    // address would stay registered for later tests.
    tessel::object::unregisterLiveObject(block);
    EXPECT_FALSE(tessel::object::isRegisteredObject(block));
}

TEST(Liveness, NoOtherAddressSharesARegisteredObjectsBit) {
    auto *x = static_cast<t_object *>(object_alloc(thingClass()));
    ASSERT_TRUE(tessel::object::isRegisteredObject(x));
    // Kept as an integer, so offsets and high bits can be applied without pointer arithmetic, and
    // so the address can still be checked after the free.
    const auto a = reinterpret_cast<uintptr_t>(x);
    // Addresses inside the object (no other object can start there), and the
    // same low 48 bits with higher bits set (a non-canonical or kernel
    // address): none is registered.
    static_assert(sizeof(Thing) > 64);
    // Covers unaligned addresses as well as multiples of 16, which could be valid starting points
    // for some other object.
    for (uintptr_t offset : {1, 4, 8, 15, 16, 24, 32, 48, 64})
        EXPECT_FALSE(tessel::object::isRegisteredObject(reinterpret_cast<void *>(a + offset))) << offset;
    for (unsigned bit : {48, 52, 59, 60, 63}) {
        // User addresses normally have these bits clear, so setting one gives a different address
        // with the same low 48 bits. A lookup that ignored the high bits would take it for x.
        auto *far = reinterpret_cast<void *>(a | (uintptr_t(1) << bit));
        EXPECT_FALSE(tessel::object::isRegisteredObject(far)) << bit;
        EXPECT_FALSE(tessel::object::registerLiveObject(far)) << bit; // nor can it be registered
    }
    EXPECT_FALSE(tessel::object::registerLiveObject(reinterpret_cast<void *>(a + 8)));
    EXPECT_FALSE(tessel::object::isRegisteredObject(nullptr));
    freeobject(x);
    EXPECT_FALSE(tessel::object::isRegisteredObject(reinterpret_cast<void *>(a)));
}

TEST(Object, ASuperclassConstructorAllocatesTheSubclassUnderConstruction) {
    t_class *super = class_new("object_test_base", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
    t_class *sub = class_new("object_test_derived", nullptr, nullptr, int32_t(sizeof(Thing)), nullptr, 0);
    sub->superclass = super;
    // Set on purpose: the subclass asks not to be cleared, and the check of value below shows that
    // an instance substituted this way is zeroed all the same.
    sub->flags |= CLASS_FLAG_DO_NOT_ZERO;
    // Stands for the moment when a subclass is being created and its superclass's constructor asks
    // for an instance of the superclass.
    tessel::object::setClassUnderConstruction(sub);
    // The request names the superclass, but the memory has to be large enough for the subclass,
    // whose Thing fields lie beyond a bare t_object.
    auto *x = static_cast<Thing *>(object_alloc(super));
    EXPECT_EQ(object_class(x), sub);
    EXPECT_EQ(tessel::object::classUnderConstruction(), nullptr); // the slot is used once
    EXPECT_EQ(x->value, 0); // a substituted instance is cleared
    // The slot is empty now, so an identical request gives an ordinary superclass instance.
    auto *y = static_cast<t_object *>(object_alloc(super));
    EXPECT_EQ(object_class(y), super);
    freeobject(&x->ob);
    freeobject(y);
    // An unrelated class under construction is left alone.
    tessel::object::setClassUnderConstruction(sub);
    auto *z = static_cast<t_object *>(object_alloc(thingClass()));
    EXPECT_EQ(object_class(z), thingClass());
    // thingClass is not a superclass of sub, so the request neither takes the slot nor empties it.
    EXPECT_EQ(tessel::object::classUnderConstruction(), sub);
    // Cleared by hand because no allocation used it up. Left set, it would point to a class that
    // is freed just below.
    tessel::object::setClassUnderConstruction(nullptr);
    freeobject(z);
    // Both classes go after their instances, and the subclass goes before the superclass it points
    // to.
    class_free(sub);
    class_free(super);
}

namespace {
// Each word is weighted by its position, from 1 to 8, so the sum depends on where a value arrives
// and not just on whether it arrives.
void *sumWords(t_object *, void *a, void *b, void *c, void *d, void *e, void *f, void *g, void *h) {
    intptr_t words[] = {intptr_t(a), intptr_t(b), intptr_t(c), intptr_t(d),
                        intptr_t(e), intptr_t(f), intptr_t(g), intptr_t(h)};
    intptr_t sum = 0;
    for (int i = 0; i < 8; ++i) sum += words[i] * (i + 1);
    return reinterpret_cast<void *>(sum);
}
} // namespace

TEST(Object, WordCallsPadMissingArgumentsWithZeros) {
    t_class *c = class_new("word_padding_test", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // ATOMTYPE_CANT hands the words to the function as they are, with no argument types to convert
    // them.
    class_addmethod(c, (method)sumWords, "sum", ATOMTYPE_CANT, 0);
    ASSERT_EQ(class_register(gensym("nobox"), c), 0);
    auto *x = static_cast<t_object *>(object_alloc(c));
    EXPECT_EQ(intptr_t(object_method(x, gensym("sum"))), 0);
    // 5 in the first place gives 5 times 1. Any stray value in the seven words not passed would
    // change the sum.
    EXPECT_EQ(intptr_t(object_method(x, gensym("sum"), 5)), 5);
    // With eight ones the sum is 1 + 2 + ... + 8 = 36, so each of the eight places is delivered.
    EXPECT_EQ(intptr_t(object_method(x, gensym("sum"), 1, 1, 1, 1, 1, 1, 1, 1)), 36);
    freeobject(x);
}
