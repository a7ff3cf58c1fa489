// String objects: growth of the text block, chopping, the value messages,
// adopting a block, clones, blobs, and what the atom layer reads from them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/string_object.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

// The capacity is the text block's own size.
uint64_t capacityOf(t_string *s) { return sysmem_ptrsize(const_cast<char *>(string_getptr(s))); }

// Sends a message by name with up to two pointer-sized arguments. Integer arguments, such as an
// atom count or a byte size, are cast to a pointer by the caller.
void *call(t_string *s, const char *msg, void *a = nullptr, void *b = nullptr) {
    return object_method(s, gensym(msg), a, b);
}

// Messages return their error code in a pointer; going through intptr_t first makes the narrowing
// cast legal on 64-bit systems.
t_max_err result(void *r) { return t_max_err(intptr_t(r)); }

// Frees the string at the end of the scope, also when an ASSERT leaves the test early. text() puts
// "(null)" for a missing text, because building a std::string from a null pointer is undefined.
struct StringPtr {
    t_string *s;
    explicit StringPtr(const char *text) : s(string_new(text)) {}
    ~StringPtr() { object_free(s); }
    std::string text() const { return string_getptr(s) ? string_getptr(s) : "(null)"; }
};

} // namespace

// Six characters and the terminator give a block of 7 bytes, with no spare room.
TEST(StringObject, NewCopiesTheTextWithExactCapacity) {
    StringPtr x("hello!");
    EXPECT_EQ(x.text(), "hello!");
    EXPECT_EQ(capacityOf(x.s), 7u);
    EXPECT_EQ(object_classname(x.s), gensym("string"));
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("string")), object_class(x.s));
}

// The new capacity is the old one plus the added length plus 512: 7 + 10 + 512 = 529. The next
// append needs 16 + 3 + 1 = 20 bytes, so the block, and pointers into it, stay as they are.
TEST(StringObject, AppendGrowsByTheAddedLengthAnd512) {
    StringPtr x("hello!");
    EXPECT_EQ(string_append(x.s, "0123456789"), KERNEL_ERR_NONE);
    EXPECT_EQ(x.text(), "hello!0123456789");
    EXPECT_EQ(capacityOf(x.s), 529u);
    // Within the capacity the block stays.
    const char *before = string_getptr(x.s);
    EXPECT_EQ(string_append(x.s, "abc"), KERNEL_ERR_NONE);
    EXPECT_EQ(string_getptr(x.s), before);
    EXPECT_EQ(x.text(), "hello!0123456789abc");
}

// The source lies inside the block being changed. The first append outgrows the 7 bytes, so the
// text must be read before the old block goes. The second fits in the spare room, but its first
// copied character overwrites the terminator that ends the source, so the length has to be known
// beforehand.
TEST(StringObject, AppendingItsOwnTextReadsItBeforeTheBlockMoves) {
    StringPtr x("abcdef");
    EXPECT_EQ(string_append(x.s, string_getptr(x.s)), KERNEL_ERR_NONE);
    EXPECT_EQ(x.text(), "abcdefabcdef");
    EXPECT_EQ(string_append(x.s, string_getptr(x.s) + 3), KERNEL_ERR_NONE);
    EXPECT_EQ(x.text(), "abcdefabcdefdefabcdef");
}

// Asking for more than the text has removes all of it, and zero or a negative count changes
// nothing. All of these succeed; none is reported as an error.
TEST(StringObject, ChopRemovesFromTheEnd) {
    struct Case {
        const char *text;
        t_atom_long n;
        const char *expected;
    } cases[] = {{"abc", 10, ""}, {"abc", 3, ""}, {"abcdef", 2, "abcd"}, {"abc", 0, "abc"}, {"abc", -1, "abc"}};
    for (auto &c : cases) {
        StringPtr x(c.text);
        EXPECT_EQ(string_chop(x.s, c.n), KERNEL_ERR_NONE);
        EXPECT_EQ(x.text(), c.expected) << c.text << " chop " << c.n;
    }
}

// Unlike append, reserve takes the total capacity and adds no spare room: 100 gives exactly 100. A
// smaller request succeeds without doing anything.
TEST(StringObject, ReserveGrowsButNeverShrinks) {
    StringPtr x("ab");
    EXPECT_EQ(string_reserve(x.s, 100), KERNEL_ERR_NONE);
    EXPECT_EQ(capacityOf(x.s), 100u);
    EXPECT_EQ(x.text(), "ab");
    EXPECT_EQ(string_reserve(x.s, 10), KERNEL_ERR_NONE);
    EXPECT_EQ(capacityOf(x.s), 100u);
    // Appending within the reserve keeps the block.
    const char *before = string_getptr(x.s);
    // 2 + 90 characters and a terminator need 93 bytes, within the 100 reserved.
    string_append(x.s, std::string(90, 'x').c_str());
    EXPECT_EQ(string_getptr(x.s), before);
}

// A string made from null has no block at all, which is not the same as an empty text. Clearing it
// succeeds, while append, reserve, chop and reading the value return an error.
TEST(StringObject, StringWithoutTextRefusesWhatNeedsABlock) {
    StringPtr x(nullptr);
    EXPECT_EQ(string_getptr(x.s), nullptr);
    EXPECT_EQ(result(call(x.s, "clear")), KERNEL_ERR_NONE);
    EXPECT_EQ(string_append(x.s, "a"), KERNEL_ERR_GENERIC);
    EXPECT_EQ(string_reserve(x.s, 10), KERNEL_ERR_GENERIC);
    EXPECT_EQ(string_chop(x.s, 1), KERNEL_ERR_GENERIC);
    t_atom_long size = 0;
    char *text = nullptr;
    EXPECT_EQ(result(call(x.s, "getvaluetext", &size, &text)), KERNEL_ERR_GENERIC);
    // The failed read must leave the caller's pointer null, so that nobody frees or reads a block
    // that was never made.
    EXPECT_EQ(text, nullptr);
    // Storing a text gives it one.
    EXPECT_EQ(result(call(x.s, "setvaluetext", const_cast<char *>("now"))), KERNEL_ERR_NONE);
    EXPECT_EQ(x.text(), "now");
}

// Null is refused in each position: as the string, as the text to append, and as the place where a
// result would be written.
TEST(StringObject, NullArgumentsAreRefused) {
    EXPECT_EQ(string_getptr(nullptr), nullptr);
    EXPECT_EQ(string_append(nullptr, "a"), KERNEL_ERR_GENERIC);
    EXPECT_EQ(string_reserve(nullptr, 4), KERNEL_ERR_GENERIC);
    EXPECT_EQ(string_chop(nullptr, 4), KERNEL_ERR_GENERIC);
    StringPtr x("a");
    EXPECT_EQ(string_append(x.s, nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(result(call(x.s, "getvaluetext", nullptr, nullptr)), KERNEL_ERR_GENERIC);
    EXPECT_EQ(result(call(x.s, "serializeblob", nullptr)), KERNEL_ERR_GENERIC);
}

TEST(StringObject, ClearAndReplace) {
    StringPtr x("hello");
    call(x.s, "clear");
    EXPECT_EQ(x.text(), "");
    // The new text needs 31 bytes while "hello" came with 6, so replace has to find a larger
    // block.
    EXPECT_EQ(result(call(x.s, "replace", const_cast<char *>("a much longer text than before"))), KERNEL_ERR_NONE);
    EXPECT_EQ(x.text(), "a much longer text than before");
}

// The new text points into the block that is being replaced, so it must be secured before that
// block is overwritten or freed. Offset 6 starts at "world", and offset 11 is the terminator
// itself.
TEST(StringObject, ReplacingWithItsOwnTextKeepsThatText) {
    struct Case {
        size_t from;
        const char *expected;
    };
    for (const Case &c : {Case{0, "hello world"}, Case{6, "world"}, Case{11, ""}}) {
        StringPtr x("hello world");
        EXPECT_EQ(result(call(x.s, "replace", const_cast<char *>(string_getptr(x.s)) + c.from)), KERNEL_ERR_NONE);
        EXPECT_EQ(x.text(), c.expected) << c.from;
    }
}

TEST(StringObject, GetValueTextCopiesIntoTheCallersBufferOrANewBlock) {
    StringPtr x("hello");
    char buf[4] = {'x', 'x', 'x', 'x'};
    char *p = buf;
    // The size counts the terminator: 4 bytes hold three characters and the end mark, so "hello"
    // is cut to "hel" and the call still succeeds.
    t_atom_long size = 4;
    EXPECT_EQ(result(call(x.s, "getvaluetext", &size, &p)), KERNEL_ERR_NONE);
    EXPECT_STREQ(buf, "hel");

    // Either a null pointer or a size of 0 asks for a new block, whatever the other one says. The
    // call then sets the size to 6, terminator included, and the caller owns the block.
    for (bool nullText : {true, false}) {
        t_atom_long n = nullText ? 10 : 0;
        char *text = nullText ? nullptr : buf;
        EXPECT_EQ(result(call(x.s, "getvaluetext", &n, &text)), KERNEL_ERR_NONE);
        // An ASSERT, because the block is freed below and buf lives on the stack.
        ASSERT_NE(text, buf);
        EXPECT_STREQ(text, "hello");
        EXPECT_EQ(n, 6);
        EXPECT_EQ(sysmem_ptrsize(text), 6u);
        sysmem_freeptr(text);
    }
}

TEST(StringObject, ValueOfParsesAndWritesAtoms) {
    StringPtr x("");
    t_atom in[2];
    atom_setlong(in + 0, 1);
    atom_setfloat(in + 1, 2.5);
    // The 2 is the atom count, passed as a pointer. The atoms are written out as "1 2.5", five
    // characters and a terminator, hence the capacity of 6.
    EXPECT_EQ(result(call(x.s, "setvalueof", reinterpret_cast<void *>(2), in)), KERNEL_ERR_NONE);
    EXPECT_EQ(x.text(), "1 2.5");
    EXPECT_EQ(capacityOf(x.s), 6u);

    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Reading parses the text again, so the types come from how the numbers are written: 1 becomes
    // a long and 2.5 a float. The atom array is newly allocated and freed by the caller.
    EXPECT_EQ(result(call(x.s, "getvalueof", &ac, &av)), KERNEL_ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(av[0].a_type, ATOMTYPE_LONG);
    EXPECT_EQ(av[0].a_w.w_long, 1);
    EXPECT_EQ(av[1].a_type, ATOMTYPE_FLOAT);
    EXPECT_DOUBLE_EQ(av[1].a_w.w_float, 2.5);
    sysmem_freeptr(av);
}

// setptr hands the block over to the string, which is why none of the blocks is freed here. The
// capacity has to come from the block itself and not from the one it replaces.
TEST(StringObject, SetPtrTakesTheNewBlocksRealCapacity) {
    // A small string adopting a large block: appends use the whole block.
    {
        StringPtr x("ab");
        char *block = sysmem_newptr(100);
        std::strcpy(block, "xy");
        EXPECT_EQ(result(call(x.s, "setptr", block)), KERNEL_ERR_NONE);
        EXPECT_EQ(string_getptr(x.s), block);
        // 2 + 90 + 1 = 93 bytes fit in the adopted 100, so the pointer must not change.
        string_append(x.s, std::string(90, 'z').c_str());
        EXPECT_EQ(string_getptr(x.s), block);
        EXPECT_EQ(x.text(), "xy" + std::string(90, 'z'));
    }
    // A grown string adopting a small block: the next append grows the block
    // instead of writing past its end.
    {
        StringPtr x("hello!");
        string_append(x.s, "0123456789");
        ASSERT_EQ(capacityOf(x.s), 529u);
        char *block = sysmem_newptr(8);
        std::strcpy(block, "xy");
        call(x.s, "setptr", block);
        // The result needs 13 bytes and the block has 8. If the old capacity of 529 were kept,
        // this append would take the block as large enough and write beyond it.
        EXPECT_EQ(string_append(x.s, "0123456789"), KERNEL_ERR_NONE);
        EXPECT_EQ(x.text(), "xy0123456789");
        EXPECT_EQ(capacityOf(x.s), 8u + 10u + 512u);
    }
    // A block without a terminator is ended in its last byte.
    {
        StringPtr x("ab");
        char *block = sysmem_newptr(4);
        // All four bytes are text, so ending the block costs its last character, the z.
        std::memcpy(block, "wxyz", 4);
        call(x.s, "setptr", block);
        EXPECT_EQ(x.text(), "wxy");
    }
    // Adopting its own block keeps it.
    {
        StringPtr x("same");
        // Freeing the old block before taking the new one would leave the string with a freed
        // pointer, as both are the same.
        call(x.s, "setptr", const_cast<char *>(string_getptr(x.s)));
        EXPECT_EQ(x.text(), "same");
    }
}

// The copy gets a block cut to its text, 8 + 1 = 9 bytes, so appending to it cannot show in the
// original.
TEST(StringObject, CloneIsAFreshCopy) {
    StringPtr x("original");
    auto *copy = static_cast<t_string *>(call(x.s, "object_clone"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(string_getptr(copy), string_getptr(x.s));
    EXPECT_STREQ(string_getptr(copy), "original");
    EXPECT_EQ(capacityOf(copy), 9u);
    string_append(copy, "!");
    EXPECT_EQ(x.text(), "original");
    object_free(copy);
}

TEST(StringObject, BlobsCarryTheTextWithItsTerminator) {
    StringPtr x("blob");
    t_handle h = nullptr;
    EXPECT_EQ(result(call(x.s, "serializeblob", &h)), KERNEL_ERR_NONE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sysmem_handlesize(h), 5u);
    EXPECT_STREQ(*h, "blob");
    sysmem_freehandle(h);

    // The size of 4 includes the place of the terminator: three characters are kept and the fourth
    // byte becomes the end mark.
    EXPECT_EQ(result(call(x.s, "deserializeblob", reinterpret_cast<void *>(4), const_cast<char *>("abcdef"))),
              KERNEL_ERR_NONE);
    EXPECT_EQ(x.text(), "abc");
    EXPECT_EQ(capacityOf(x.s), 4u);
    // A size of 0 is an error, but the old text is gone all the same: the string is left without a
    // block.
    EXPECT_EQ(result(call(x.s, "deserializeblob", reinterpret_cast<void *>(0), const_cast<char *>("abc"))),
              KERNEL_ERR_GENERIC);
    EXPECT_EQ(string_getptr(x.s), nullptr);
}

// The blob is the string's own first 6 bytes, "hello" and the space. The space gives way to the
// terminator, and the bytes must be copied before the old block is dropped.
TEST(StringObject, ABlobOfItsOwnTextIsReadBeforeTheOldTextGoes) {
    StringPtr x("hello world");
    EXPECT_EQ(result(call(x.s, "deserializeblob", reinterpret_cast<void *>(6), const_cast<char *>(string_getptr(x.s)))),
              KERNEL_ERR_NONE);
    EXPECT_EQ(x.text(), "hello");
    EXPECT_EQ(capacityOf(x.s), 6u);
}

TEST(StringObject, AtomLayerReadsTheTextAsSymbolAndAsText) {
    StringPtr x("two words");
    t_atom a;
    atom_setobj(&a, x.s);
    EXPECT_EQ(atomisstring(&a), 1);
    EXPECT_EQ(atom_getsym(&a), gensym("two words"));

    t_atom_long size = 0;
    char *text = nullptr;
    // The text comes in a new block that the caller frees; the string keeps its own.
    ASSERT_EQ(atom_gettext(1, &a, &size, &text, 0), KERNEL_ERR_NONE);
    EXPECT_STREQ(text, "two words");
    sysmem_freeptr(text);

    StringPtr empty(nullptr);
    atom_setobj(&a, empty.s);
    EXPECT_EQ(atom_getsym(&a), gensym(""));
}

// Strings made from bytes (as the JSON reader makes them) hold their text in
// their own block; every operation behaves as on a string with a text block.
TEST(StringObject, StringFromBytesBehavesAsOneWithATextBlock) {
    const char bytes[] = "abcdefXYZ";
    // Only the counted 6 bytes are taken, and a terminator is added: capacity 7. The source needs
    // no terminator at that place.
    t_string *s = tessel::kernel::stringNewWithBytes(bytes, 6);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(string_getptr(s), "abcdef");
    EXPECT_EQ(capacityOf(s), 7u);

    tessel::test::DebugOutputCapture out;
    char *text = const_cast<char *>(string_getptr(s));
    // The text lies inside the string object, so it is no block that the allocator gave out. The
    // free is refused with a message, and the string must be intact afterwards.
    sysmem_freeptr(text); // not the caller's to free: refused
    EXPECT_NE(out.take().find("trying to free bad ptr"), std::string::npos);
    EXPECT_STREQ(string_getptr(s), "abcdef");

    auto *copy = reinterpret_cast<t_string *>(object_clone(reinterpret_cast<t_object *>(s)));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(string_getptr(copy), "abcdef");
    EXPECT_NE(string_getptr(copy), string_getptr(s));

    // The text moves out to a block of its own, growing by the usual rule: 7 + 2 + 512 = 521.
    EXPECT_EQ(string_append(s, "gh"), KERNEL_ERR_NONE);
    EXPECT_STREQ(string_getptr(s), "abcdefgh");
    EXPECT_EQ(capacityOf(s), 7u + 2 + 512);
    object_free(s);

    t_string *r = tessel::kernel::stringNewWithBytes("xyz", 3);
    EXPECT_EQ(string_reserve(r, 100), KERNEL_ERR_NONE);
    EXPECT_EQ(capacityOf(r), 100u);
    EXPECT_STREQ(string_getptr(r), "xyz");
    // Room for 8 bytes, of which 6 are copied: "block" with its terminator. The string takes it
    // over, so object_free releases it.
    char *block = sysmem_newptr(8);
    std::memcpy(block, "block", 6);
    EXPECT_EQ(result(call(r, "setptr", block)), KERNEL_ERR_NONE);
    EXPECT_STREQ(string_getptr(r), "block");
    object_free(r);

    // A length of 0 still leaves one byte for the terminator, so the string has a text to append
    // to, unlike one made from null.
    t_string *e = tessel::kernel::stringNewWithBytes("", 0);
    EXPECT_STREQ(string_getptr(e), "");
    EXPECT_EQ(capacityOf(e), 1u);
    EXPECT_EQ(string_append(e, "own"), KERNEL_ERR_NONE);
    EXPECT_EQ(string_append(e, string_getptr(e)), KERNEL_ERR_NONE);
    EXPECT_STREQ(string_getptr(e), "ownown");
    object_free(e);
    // The clone is freed long after the string it was made from, so it must not depend on that
    // string's memory.
    object_free(copy);
}
