/*
 * Checks the families of calls that turn a C value, an array, a format, a parsed string, a binbuf
 * or an attribute's value into atoms and then hand those on. The atoms go to a method found by
 * selector, to a function given directly, to an attribute's setter or to a constructor. Receivers
 * and the direct function log what reached them as text, and the tests compare that log with the
 * expected lines. The last tests read attribute objects back through their "get" message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/typed_call_family.h"
#include "support/atom_text.h"

using tessel::test::ConsoleCapture;

namespace {

std::vector<std::string> calls;

using tessel::test::textOf;

// The header comes first, so a pointer to the receiver is also a pointer to its t_object. The
// level field backs the attribute that the tests read and set by name.
struct Receiver {
    t_object ob;
    int32_t level;
};

void *recvInt(Receiver *, t_atom_long n) {
    calls.push_back("int " + std::to_string(n));
    return nullptr;
}
void *recvFloat(Receiver *, double f) {
    // std::to_string prints six decimals, so 0.5 is logged as "float 0.500000".
    calls.push_back("float " + std::to_string(f));
    return nullptr;
}
void *recvList(Receiver *, t_symbol *s, t_atom_long ac, t_atom *av) {
    calls.push_back(std::string(s->s_name) + ": " + textOf(ac, av));
    return nullptr;
}
// Answers through rv and logs nothing, so calls to it leave no line in the list that the tests
// compare. With 9 it gives 81, and without atoms -1.
t_max_err recvSquare(Receiver *, t_symbol *, t_atom_long ac, t_atom *av, t_atom *rv) {
    atom_setlong(rv, ac > 0 ? atom_getlong(av) * atom_getlong(av) : -1);
    return KERNEL_ERR_NONE;
}

t_class *receiverClass() {
    static t_class *c = [] {
        t_class *k = class_new("typed_family_receiver", nullptr, nullptr, int32_t(sizeof(Receiver)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(recvInt), "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(recvFloat), "float", ATOMTYPE_FLOAT, 0);
        class_addmethod(k, reinterpret_cast<method>(recvList), "list", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(recvList), "anything", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(recvSquare), "square", ATOMTYPE_GIMMEBACK, 0);
        class_addattr(k, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Receiver, level))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

std::vector<std::string> made;
// Logs the atoms that reached the constructor. It returns a receiver, not an instance of the class
// it is registered for, which is enough for a caller that only checks for null and frees.
void *madeNew(t_symbol *, t_atom_long ac, t_atom *av) {
    made.push_back(textOf(ac, av));
    return object_alloc(receiverClass());
}

void registerMaker() {
    // The static guard lets any test call this without registering the class twice.
    static bool done = [] {
        t_class *k = class_new("typed_family_made", reinterpret_cast<method>(madeNew), nullptr,
                               int32_t(sizeof(t_object)), nullptr, ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return true;
    }();
    (void)done;
}

t_max_err direct(void *x, t_symbol *s, t_atom_long ac, t_atom *av, t_atom *rv) {
    // Logs the full count but the text of three atoms at most, so a call with 5000 atoms still
    // gives the short line "m 5000 4 4 4".
    calls.push_back(std::string(s ? s->s_name : "") + " " + std::to_string(ac) + " " + textOf(ac > 3 ? 3 : ac, av));
    atom_setobj(rv, x);
    // An unusual result on purpose here: a 7 at the caller shows that the function ran and its own
    // return value was passed back, where the successful sends by selector give 0.
    return 7;
}

struct Fixture : ::testing::Test {
    Receiver *x = nullptr;
    void SetUp() override {
        calls.clear();
        made.clear();
        // A fresh receiver for each test, so a level set in one doesn't carry over to the next.
        x = static_cast<Receiver *>(object_alloc(receiverClass()));
    }
    void TearDown() override { freeobject(&x->ob); }
};

using TypedCallFamily = Fixture;

} // namespace

TEST_F(TypedCallFamily, OneValueBySelectorIsATypedMessage) {
    t_atom rv;
    EXPECT_EQ(object_method_long(x, gensym("int"), 5, &rv), 0);
    EXPECT_EQ(object_method_double(x, gensym("float"), 0.5, nullptr), 0);
    // The int method takes a whole number, so 2.75 arrives as 2.
    EXPECT_EQ(object_method_float(x, gensym("int"), 2.75f, nullptr), 0);
    // The char is taken as unsigned: 200 arrives as 200 and not as -56.
    EXPECT_EQ(object_method_char(x, gensym("int"), 200, nullptr), 0);
    // The class has no "hello" method, so the message lands in "anything", which still sees the
    // selector and logs "hello: there".
    EXPECT_EQ(object_method_sym(x, gensym("hello"), gensym("there"), nullptr), 0);
    EXPECT_EQ(object_method_long(x, nullptr, 3, nullptr), 0); // a null selector means "list"
    EXPECT_EQ(object_method_long(x, gensym("square"), 9, &rv), 0);
    EXPECT_EQ(rv.a_w.w_long, 81);
    EXPECT_EQ(calls, (std::vector<std::string>{"int 5", "float 0.500000", "int 2", "int 200", "hello: there",
                                               "list: 3"}));
}

TEST_F(TypedCallFamily, AnInvalidObjectIsWarnedAbout) {
    ConsoleCapture console;
    // A zeroed header that object_alloc never made, to stand for a pointer that isn't a live
    // object.
    t_object fake{};
    EXPECT_EQ(object_method_long(&fake, gensym("int"), 5, nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_method_obj(nullptr, gensym("int"), nullptr, nullptr), KERNEL_ERR_GENERIC);
    EXPECT_TRUE(console.contains("method int called on invalid object"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(TypedCallFamily, ArraysBySelectorAndToAFunction) {
    t_atom_long longs[] = {1, 2, 3};
    EXPECT_EQ(object_method_long_array(x, gensym("list"), 3, longs, nullptr), 0);
    t_symbol *syms[] = {gensym("a"), gensym("b")};
    EXPECT_EQ(object_method_sym_array(x, gensym("list"), 2, syms, nullptr), 0);
    double ds[] = {1.5};
    t_atom rv;
    EXPECT_EQ(call_method_double_array(reinterpret_cast<method>(direct), x, gensym("d"), 1, ds, &rv), 7);
    // The function stored its first argument in rv, which shows that x reached it unchanged.
    EXPECT_EQ(rv.a_w.w_obj, &x->ob);
    EXPECT_EQ(calls, (std::vector<std::string>{"list: 1 2 3", "list: a b", "d 1 1.5"}));

    // Longer than the stack array: converted into a block of the count.
    std::vector<t_atom_long> many(5000, 4);
    calls.clear();
    EXPECT_EQ(call_method_long_array(reinterpret_cast<method>(direct), x, gensym("m"), 5000, many.data(), &rv), 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"m 5000 4 4 4"}));
}

// The object is valid in each call, so the error can only come from the null function.
TEST_F(TypedCallFamily, ANullFunctionIsRefused) {
    t_atom rv;
    t_atom_long one = 1;
    EXPECT_EQ(call_method_typed(nullptr, x, gensym("a"), 0, nullptr, &rv), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(call_method_long(nullptr, x, gensym("a"), 1, &rv), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(call_method_long_array(nullptr, x, gensym("a"), 1, &one, &rv), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(call_method_parse(nullptr, x, gensym("a"), "1", &rv), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(call_method_format(nullptr, x, gensym("a"), &rv, "l", 1), KERNEL_ERR_INVALID_PTR);
}

TEST_F(TypedCallFamily, EachSourceFeedsEachBase) {
    x->level = 6;
    t_binbuf *b = binbuf_new();
    t_atom two[2];
    atom_setlong(two, 1);
    atom_setsym(two + 1, gensym("two"));
    binbuf_append(b, nullptr, 2, two);
    t_atom rv;

    // The format gives the types of the arguments after it: "l" takes the 4 and "s" the symbol, so
    // the list method logs "4 four".
    EXPECT_EQ(object_method_format(x, gensym("list"), &rv, "ls", 4, gensym("four")), 0);
    EXPECT_EQ(object_method_parse(x, gensym("list"), "5 five", &rv), 0);
    EXPECT_EQ(object_method_binbuf(x, gensym("list"), b, &rv), 0);
    // Reads the level attribute of the object given last and sends its value, hence "list: 6".
    // Here the source and the target are the same receiver.
    EXPECT_EQ(object_method_attrval(x, gensym("list"), gensym("level"), &x->ob, &rv), 0);
    EXPECT_EQ(object_method_parse(x, gensym("square"), "12", &rv), 0);
    EXPECT_EQ(rv.a_w.w_long, 144);
    EXPECT_EQ(call_method_parse(reinterpret_cast<method>(direct), x, gensym("p"), "a b", &rv), 7);
    // Reading a binbuf doesn't use it up: the same one served the list call above and serves the
    // attribute below.
    EXPECT_EQ(call_method_binbuf(reinterpret_cast<method>(direct), x, gensym("b"), b, &rv), 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"list: 4 four", "list: 5 five", "list: 1 two", "list: 6", "p 2 a b",
                                               "b 2 1 two"}));

    EXPECT_EQ(object_attr_setparse(x, gensym("level"), "11"), 0);
    EXPECT_EQ(x->level, 11);
    EXPECT_EQ(object_attr_setformat(x, gensym("level"), "x", int64_t(12)), 0);
    EXPECT_EQ(x->level, 12);
    // The binbuf holds "1 two", and the attribute, being a single number, takes the first atom.
    EXPECT_EQ(object_attr_setbinbuf(x, gensym("level"), b), 0);
    EXPECT_EQ(x->level, 1);
    // The calls only borrowed the binbuf, so the test frees it.
    freeobject(reinterpret_cast<t_object *>(b));
}

TEST_F(TypedCallFamily, ObjectsAreMadeFromEachSource) {
    registerMaker();
    x->level = 3;
    // The list is built before the loop body runs, so all three constructors have logged, in
    // order, before the first object is freed.
    for (void *o : {object_new_parse(gensym("nobox"), gensym("typed_family_made"), "1 2 three"),
                    object_new_format(gensym("nobox"), gensym("typed_family_made"), "sd", gensym("f"), 0.5),
                    object_new_attrval(gensym("nobox"), gensym("typed_family_made"), gensym("level"), &x->ob)}) {
        ASSERT_NE(o, nullptr);
        freeobject(static_cast<t_object *>(o));
    }
    EXPECT_EQ(made, (std::vector<std::string>{"1 2 three", "f 0.5", "3"}));
    // An unknown class name gives null rather than an object.
    EXPECT_EQ(object_new_parse(gensym("nobox"), gensym("typed_family_missing"), "1"), nullptr);
}

TEST_F(TypedCallFamily, AttributeObjectsHoldTheirInitialValue) {
    t_object *sym = attribute_new_atoms("label", gensym("symbol"), 0, 0, nullptr);
    ASSERT_NE(sym, nullptr);
    // A zero count and a null pointer ask "get" to allocate the atoms. The caller then owns them
    // and frees them with sysmem_freeptr.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_method(sym, gensym("get"), sym, &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(av[0].a_w.w_sym, gensym(""));
    sysmem_freeptr(av);
    freeobject(sym);

    t_object *list = attribute_new_parse("range", gensym("float64"), 0, "1 2.5 4");
    ASSERT_NE(list, nullptr);
    // Reset before the next "get", because av still points at the block just freed.
    ac = 0;
    av = nullptr;
    object_method(list, gensym("get"), list, &ac, &av);
    // Floats without a fraction are printed with a bare point, so the parsed 1 reads back as "1.",
    // which shows that it was stored as a float.
    EXPECT_EQ(textOf(ac, av), "1. 2.5 4.");
    sysmem_freeptr(av);
    freeobject(list);
}

// A new attribute's value is written by its class's setter directly: what
// it holds, and its flags, are what the "set" message gives an attribute
// made bare, for every value type and for no atoms at all.
TEST_F(TypedCallFamily, AnAttributeFromAtomsHoldsWhatItsSetMessageWouldGive) {
    const struct {
        const char *type;
        const char *atoms;
    } cases[] = {{"long", "3"},        {"long", "1 2 3"},     {"long", ""},        {"float64", "1 2.5 4"},
                 {"float32", "0.5"},   {"char", "7 8"},       {"int32", "-4"},     {"symbol", "tint"},
                 {"symbol", ""},       {"atom", "a 1 2.5"},   {"atom", ""}};
    for (const auto &c : cases) {
        // Adds the type and the atoms to any failure message, since all rows share the same
        // checks.
        SCOPED_TRACE(std::string(c.type) + " [" + c.atoms + "]");
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // A row without text skips the parser, so the count stays 0 and the pointer null.
        if (c.atoms[0]) {
            ASSERT_EQ(atom_setparse(&ac, &av, c.atoms), KERNEL_ERR_NONE);
        }
        t_object *made = attribute_new_atoms("value", gensym(c.type), 0, ac, av);
        t_object *bare = attribute_new("value", gensym(c.type), 0, nullptr, nullptr);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(bare, nullptr);
        t_atom empty;
        t_atom_long setCount = ac;
        t_atom *setAtoms = av;
        // A symbol attribute made from no atoms still holds one symbol, so its bare twin must be
        // sent one atom and not a count of 0.
        if (std::string(c.type) == "symbol" && !ac) {
            atom_setsym(&empty, gensym(""));
            setCount = 1;
            setAtoms = &empty;
        }
        // object_method takes untyped, pointer-sized arguments, so the count is widened and cast
        // rather than passed as a plain integer.
        object_method(bare, gensym("set"), bare, reinterpret_cast<void *>(intptr_t(setCount)), setAtoms);
        t_atom_long mc = 0, bc = 0;
        t_atom *mv = nullptr, *bv = nullptr;
        object_method(made, gensym("get"), made, &mc, &mv);
        object_method(bare, gensym("get"), bare, &bc, &bv);
        EXPECT_EQ(textOf(mc, mv), textOf(bc, bv));
        EXPECT_EQ(mc, bc);
        // The flags come back as the call's return value, so the two results can be compared
        // directly.
        EXPECT_EQ(object_method(made, gensym("getflags")), object_method(bare, gensym("getflags")));
        sysmem_freeptr(mv);
        sysmem_freeptr(bv);
        // The parser allocated these atoms, and both attributes have been read by now, so the test
        // can release them.
        sysmem_freeptr(av);
        freeobject(made);
        freeobject(bare);
    }
}
