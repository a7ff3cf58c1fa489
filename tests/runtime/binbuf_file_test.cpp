// Binbuf files: the byte forms of numbers, names, separators and floats,
// reading back exactly what was written, the version and older-format
// checks, damaged files reported as failures, and the loader's readers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "kernel/binbuf.h"
#include "runtime/binbuf_file.h"
#include "support/atom_text.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/binbuf_file.h"

using namespace tessel::test;

namespace {

// Owns one binbuf for a scope: created with the object, freed in the destructor. Pass it by
// reference, as read() does, since a copy would free the same binbuf twice.
struct Binbuf {
    t_binbuf *b = binbuf_new();
    ~Binbuf() { object_free(b); }
    std::string text() {
        t_handle h = sysmem_newhandle(0);
        t_atom_long length = 0;
        binbuf_totext(b, h, &length);
        // The string is built from the length rather than up to a zero byte, and before the handle
        // that holds the characters is freed.
        std::string s(*h, size_t(length));
        sysmem_freehandle(h);
        return s;
    }
};

std::string hex(const std::string &bytes) {
    static const char *digits = "0123456789ABCDEF";
    std::string out;
    // Reading the bytes as unsigned keeps values from 0x80 up positive: 0xA0 gives digits[10] and
    // digits[0], "A0", where a signed char would index before the table.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes the bytes as a list of numbers, so zeros can stand anywhere in the contents; a string
// literal turned into a std::string would end at its first zero.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += char(v);
    return s;
}

class BinbufFile : public ::testing::Test {
protected:
    TempFolder dir{"binbuf_file_test"};
    std::string file(const char *name) { return dir.file(name); }
    // The atoms written as a file; returns the bytes after the version.
    std::string written(int argc, t_atom *argv) {
        Binbuf x;
        tessel::kernel::binbufStore(x.b, argc, argv, false);
        EXPECT_EQ(binbuf_write(x.b, file("out.tsxb").c_str(), 0, 1), 0);
        std::string all = dir.read("out.tsxb");
        EXPECT_EQ(hex(all.substr(0, 4)), "02 00 00 00");
        // substr(4) throws on a shorter string, and the failed EXPECT above does not stop the
        // function, so a file cut short comes back as "".
        return all.size() >= 4 ? all.substr(4) : "";
    }
    // The contents must bring their own four version bytes, which written() strips. The result of
    // binbuf_read is passed on unchanged because the tests tell 0, 1 and -1 apart.
    int read(Binbuf &x, const std::string &contents) {
        dir.write("in.tsxb", contents);
        return binbuf_read(x.b, file("in.tsxb").c_str(), 0, 1);
    }
};

} // namespace

// Values 0 to 15 sit in the low half of the byte 0x5_. One byte is read as unsigned, so 255 is 11
// FF and -2 already needs the two-byte form. Longer forms put the low byte first: 300 is 0x012C,
// written 12 2C 01, and -40000 is 0xFFFF63C0, written 14 C0 63 FF FF.
TEST_F(BinbufFile, NumbersTakeTheSmallestForm) {
    struct Case {
        t_atom_long value;
        const char *bytes;
    } cases[] = {
        {5, "55"},           {0, "50"},          {15, "5F"},
        {16, "11 10"},       {255, "11 FF"},     {300, "12 2C 01"},
        {-2, "12 FE FF"},    {-32768, "12 00 80"}, {32767, "12 FF 7F"},
        {70000, "14 70 11 01 00"}, {-40000, "14 C0 63 FF FF"},
    };
    for (const Case &c : cases) {
        t_atom a;
        atom_setlong(&a, c.value);
        EXPECT_EQ(hex(written(1, &a)), c.bytes) << c.value;
    }
}

TEST_F(BinbufFile, NamesAreWrittenOnceAndThenByNumber) {
    t_atom foo[2];
    atom_setsym(foo, gensym("foo"));
    atom_setsym(foo + 1, gensym("foo"));
    // The first use of a name writes 0x70, the characters and a zero; its number, 0, is in the low
    // half of the byte. The second use is the byte 0x70 alone.
    EXPECT_EQ(hex(written(2, foo)), "70 66 6F 6F 00 70");
    // Sixteen new names take the numbers 0 to 15, so "foo" becomes number 16, too large for half a
    // byte, and its number moves to a byte of its own: 31 10. Its characters are written again,
    // because names are numbered afresh for each file.
    t_atom many[17];
    for (int i = 0; i < 16; ++i) atom_setsym(many + i, gensym(("n" + std::to_string(i)).c_str()));
    atom_setsym(many + 16, gensym("foo"));
    std::string out = written(17, many);
    EXPECT_EQ(hex(out.substr(out.size() - 6)), "31 10 66 6F 6F 00");
}

TEST_F(BinbufFile, SeparatorsDollarsAndFloatsHaveTheirBytes) {
    t_atom a[5];
    a[0].a_type = ATOMTYPE_SEMI;
    a[1].a_type = ATOMTYPE_COMMA;
    a[2].a_type = ATOMTYPE_DOLLAR;
    a[2].a_w.w_long = 3;
    a[3].a_type = ATOMTYPE_DOLLSYM;
    a[3].a_w.w_sym = gensym("1x");
    atom_setfloat(a + 4, 0.5);
    // The dollar number 3 shares its byte, C3. The dollar symbol is the first name of the file,
    // hence 90 with "1x" and a zero. The float 0.5 is 0x3F000000 in single precision, low byte
    // first after 24.
    EXPECT_EQ(hex(written(5, a)), "A0 B0 C3 90 31 78 00 24 00 00 00 3F");
}

TEST_F(BinbufFile, WhatIsWrittenReadsBackExactly) {
    Binbuf x;
    // The text mixes number sizes, both 32-bit limits, a repeated name, both separators, both
    // dollar forms and a float, 0.1, that single precision can't hold exactly.
    const char *text = "foo 1 -2 300 70000 0.5 bar; $1 $2x foo, 2147483647 -2147483648 0.1;";
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atom_setparse(&ac, &av, text), 0);
    tessel::kernel::binbufStore(x.b, ac, av, false);
    sysmem_freeptr(av);
    ASSERT_EQ(binbuf_write(x.b, file("round.tsxb").c_str(), 0, 1), 0);
    Binbuf y;
    ASSERT_EQ(binbuf_read(y.b, file("round.tsxb").c_str(), 0, 1), 0);
    // The two binbufs are walked in step, with a separate pair of positions for each, since
    // binbuf_getatom moves the positions it is given.
    t_atom_long xi = 0, xv = 0, yi = 0, yv = 0;
    t_atom a, b;
    int n = 0;
    while (binbuf_getatom(x.b, &xi, &xv, &a) == 0) {
        ASSERT_EQ(binbuf_getatom(y.b, &yi, &yv, &b), 0) << n;
        // The types must agree before the values are compared, because the type of a alone decides
        // which member of a_w is read from both.
        ASSERT_EQ(b.a_type, a.a_type) << n;
        // Floats come back as the nearest single-precision value.
        if (a.a_type == ATOMTYPE_FLOAT) EXPECT_EQ(b.a_w.w_float, double(float(a.a_w.w_float))) << n;
        else EXPECT_EQ(b.a_w.w_long, a.a_w.w_long) << n;
        ++n;
    }
    // Eleven atoms up to the comma and its "foo", counting the first semicolon, then the comma
    // itself, two limits, 0.1 and the last semicolon make 16. The line after it makes sure that y
    // holds no further atoms.
    EXPECT_EQ(n, 16);
    EXPECT_NE(binbuf_getatom(y.b, &yi, &yv, &b), 0);
}

TEST_F(BinbufFile, APlainNameGoesThroughATemporaryFileIntoItsFolder) {
    // The marker gives path_frompathname an existing file from which to get the folder's id.
    dir.write("marker", "x");
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(file("marker").c_str(), &folder, name), 0);
    Binbuf x;
    t_atom a;
    atom_setsym(&a, gensym("hello"));
    tessel::kernel::binbufStore(x.b, 1, &a, false);
    ASSERT_EQ(binbuf_write(x.b, "plain.tsxb", folder, 1), 0);
    EXPECT_EQ(hex(dir.read("plain.tsxb")), "02 00 00 00 70 68 65 6C 6C 6F 00");
    int files = 0;
    for (auto &entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
    // The two files are the marker and plain.tsxb.
    EXPECT_EQ(files, 2); // no temporary file left behind
    Binbuf y;
    ASSERT_EQ(binbuf_read(y.b, "plain.tsxb", folder, 1), 0);
    EXPECT_EQ(y.text(), "hello");
}

// The version is a four-byte number, low byte first, so 2 0 0 0 alone is a valid empty file. An
// unknown version gives -1, while the old format and a file shorter than the version give 1. The
// byte 0x55 would read as the number 5, so the empty text shows that reading stopped at the
// header.
TEST_F(BinbufFile, HeadersDecideWhatIsRead) {
    struct Case {
        std::string contents;
        int result;
        const char *post; // fragment of the error, or ""
    } cases[] = {
        {bytes({2, 0, 0, 0}), 0, ""},
        {bytes({1, 0, 0, 0, 0x55}), -1, "bad magic number"},
        {bytes({0, 0, 0, 1, 0x55}), 1, "can't read old format files"},
        {bytes({2, 0}), 1, "error -39 reading file"},
    };
    for (const Case &c : cases) {
        ConsoleCapture console;
        Binbuf x;
        EXPECT_EQ(read(x, c.contents), c.result) << hex(c.contents);
        EXPECT_EQ(x.text(), "");
        if (*c.post) {
            EXPECT_TRUE(console.mentions(c.post)) << c.post;
        }
    }
    ConsoleCapture console;
    Binbuf x;
    EXPECT_EQ(binbuf_read(x.b, file("missing.tsxb").c_str(), 0, 1), 1);
    EXPECT_TRUE(console.mentions("opening file"));
}

TEST_F(BinbufFile, AVersionThreeFileReadsAndMarksItselfProtected) {
    Binbuf x;
    EXPECT_EQ(read(x, bytes({3, 0, 0, 0, 0x53})), 0);
    EXPECT_EQ(x.text(), "3");
    EXPECT_TRUE(tessel::runtime::binbufFileProtected());
    // The mark is cleared before the second read, so finding it set afterwards could only come
    // from the version 2 file.
    tessel::runtime::binbufFileClearProtected();
    EXPECT_EQ(read(x, bytes({2, 0, 0, 0, 0x53})), 0);
    EXPECT_FALSE(tessel::runtime::binbufFileProtected());
}

// Several cases begin with a good item, such as 0x51 for the number 1, so a reader that kept what
// it had before the damage would be noticed. The byte 0x72, 114, asks for name number 2 when just
// number 0 has been given.
TEST_F(BinbufFile, ADamagedFileIsAFailureAndKeepsNothing) {
    struct Case {
        std::string contents;
        const char *post;
    } cases[] = {
        {bytes({2, 0, 0, 0, 0x51, 0x40, 0x52}), "bad file byte 64"},
        {bytes({2, 0, 0, 0, 0x51, 0x00}), "bad file byte 0"},
        {bytes({2, 0, 0, 0, 0x51, 0x14, 0x01}), "error reading file"},    // cut inside a number
        {bytes({2, 0, 0, 0, 0x70, 'a', 'b'}), "error reading file"},       // cut inside a name
        {bytes({2, 0, 0, 0, 0x70, 'a', 0, 0x72}), "bad file byte 114"},    // a name never given
        {bytes({2, 0, 0, 0, 0x13, 0x01}), "bf_getlong: data size error 3"},
    };
    for (const Case &c : cases) {
        ConsoleCapture console;
        Binbuf x;
        // Something is already in the binbuf, so the empty text below shows that a failed read
        // also drops the earlier contents.
        binbuf_insert(x.b, gensym("kept"), 0, nullptr);
        EXPECT_EQ(read(x, c.contents), 1) << hex(c.contents);
        EXPECT_EQ(x.text(), "") << hex(c.contents);
        EXPECT_TRUE(console.mentions(c.post)) << c.post;
    }
}

TEST_F(BinbufFile, ALongNameIsKeptToItsLimitWithoutOverrun) {
    // After the name come a second use of name 0 and the number 1. The reader has to consume the
    // name up to its zero even past the limit, or the remaining 'n' bytes would be taken for
    // items.
    std::string contents = bytes({2, 0, 0, 0, 0x70}) + std::string(10000, 'n') + bytes({0, 0x70, 0x51});
    Binbuf x;
    ASSERT_EQ(read(x, contents), 0);
    t_atom_long ti = 0, vo = 0;
    t_atom a;
    ASSERT_EQ(binbuf_getatom(x.b, &ti, &vo, &a), 0);
    ASSERT_EQ(a.a_type, ATOMTYPE_SYM);
    EXPECT_EQ(std::string(a.a_w.w_sym->s_name), std::string(4095, 'n'));
}

TEST_F(BinbufFile, AHandleImageIsReadAndEvaluated) {
    // "table 1 2" as a file image; its symbols resolve and the result is none.
    std::string image = bytes({2, 0, 0, 0, 0x70, 't', 'a', 'b', 'l', 'e', 0, 0x51, 0x52});
    t_handle h = sysmem_newhandle(image.size());
    std::memcpy(*h, image.data(), image.size());
    EXPECT_EQ(bf_singlefast(h, t_atom_long(image.size()), 0, nullptr), nullptr);
    EXPECT_FALSE(tessel::runtime::binbufFileProtected());
    // A version 1 header gives nullptr as well, so the result alone does not tell a refused image
    // from one that evaluates to nothing.
    t_handle bad = sysmem_newhandle(4);
    std::memcpy(*bad, "\1\0\0\0", 4);
    EXPECT_EQ(bf_singlefast(bad, 4, 0, nullptr), nullptr);
}

TEST_F(BinbufFile, TheLoaderRefusesBadHeadersAndTableContents) {
    ConsoleCapture console;
    dir.write("bad.tsxb", bytes({7, 0, 0, 0}));
    EXPECT_EQ(bf_readpatcherfile(file("bad.tsxb").c_str(), 0, 0, nullptr), nullptr);
    EXPECT_TRUE(console.mentions("can't open, bad header."));
    // The contents are "table 1 x 2": the name x, number 1, stands among the numbers of a table,
    // which the loader reports.
    dir.write("table.tsxb", bytes({2, 0, 0, 0, 0x70, 't', 'a', 'b', 'l', 'e', 0, 0x51, 0x71, 'x', 0, 0x52}));
    EXPECT_EQ(bf_readpatcherfile(file("table.tsxb").c_str(), 0, 0, nullptr), nullptr);
    EXPECT_TRUE(console.mentions("extra baggage after table"));
    int16_t isBinbuf = 0;
    // The same file passes here, because bf_checkheader looks at the header and not at the items
    // the loader refused.
    EXPECT_EQ(bf_checkheader(file("table.tsxb").c_str(), 0, &isBinbuf), 0);
    EXPECT_EQ(isBinbuf, 1);
}
