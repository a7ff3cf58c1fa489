/*
 * Operates the obfile object through messages and attributes and compares the results with the
 * bytes on disk. The fixture's `open` makes an object on a path with an access word, `call` sends
 * it a message and returns the answer as an atom, and `numbers` turns an array answer into
 * doubles. Objects live until TearDown, so tests that write send "close" before they read the file
 * back. Refusals are recognised by their console text, so a ConsoleCapture has to exist before the
 * call it is meant to observe.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/obfile.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

#include "tests/support/atom_makers.h"

using tessel::test::L;

namespace {

using tessel::test::ConsoleCapture;
using tessel::test::TempFolder;

class FileObject : public ::testing::Test {
protected:
    void SetUp() override { obfile_initclass(); }
    // Runs before the members are destroyed, so the objects are freed while the temporary folder
    // still exists.
    void TearDown() override {
        for (t_object *o : made_) object_free(o);
    }
    // A file object on the full path, with the access given.
    t_object *open(const std::string &path, const char *access) {
        t_atom a[2];
        atom_setsym(a, gensym(path.c_str()));
        atom_setsym(a + 1, gensym(access));
        auto *o = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("obfile"), 2, a));
        // Only a real object is recorded for TearDown. A file that could not be opened still gives
        // an object; its "isopen" attribute tells the difference.
        if (o) made_.push_back(o);
        return o;
    }
    static t_atom call(t_object *o, const char *selector, std::vector<t_atom> atoms = {}) {
        t_atom rv;
        // A marker that stays in place when the method gives no answer. Tests use it to tell "no
        // result" from an array or a number, and it spares them from reading an atom that was
        // never set.
        atom_setsym(&rv, gensym("<none>"));
        object_method_typed(o, gensym(selector), t_atom_long(atoms.size()), atoms.data(), &rv);
        return rv;
    }
    // Takes over the array in the atom and frees it after copying, so it may be called only once
    // for each answer. An atom that holds no object gives an empty list.
    static std::vector<double> numbers(const t_atom &rv) {
        std::vector<double> out;
        if (atom_gettype(&rv) != ATOMTYPE_OBJ) return out;
        auto *array = static_cast<t_atomarray *>(atom_getobj(&rv));
        int32_t ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(array, &ac, &av);
        for (int32_t i = 0; i < ac; ++i) out.push_back(atom_getfloat(av + i));
        object_free(array);
        return out;
    }
    TempFolder dir_{"tessel-obfile"};
    std::vector<t_object *> made_;
};

TEST_F(FileObject, IntegersFollowTheByteOrder) {
    struct Case {
        // The byte strings carry an explicit length because they contain zeros. The "native" row
        // expects the low byte first, as on little-endian machines.
        const char *order;
        std::string bytes;
    } cases[] = {{"big", std::string("\0\0\0\1", 4)},
                 {"little", std::string("\1\0\0\0", 4)},
                 {"native", std::string("\1\0\0\0", 4)}};
    int n = 0;
    for (const Case &k : cases) {
        std::string name = "int" + std::to_string(n++) + ".bin";
        t_object *f = open(dir_.file(name.c_str()), "write");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(object_attr_getlong(f, gensym("isopen")), 1);
        // Set after the file is open: the byte order applies to the writes that follow.
        object_attr_setsym(f, gensym("byteorder"), gensym(k.order));
        t_atom rv = call(f, "writeint32", {L(1)});
        // The answer is the number of values written, not the number of bytes, which would be 4.
        EXPECT_EQ(atom_getlong(&rv), 1);
        call(f, "close");
        EXPECT_EQ(dir_.read(name.c_str()), k.bytes) << k.order;
    }
}

TEST_F(FileObject, ReadsGiveSignedValuesAndLinesMoveThePosition) {
    dir_.write("ff.bin", std::string("\xFF\xFF", 2));
    t_object *f = open(dir_.file("ff.bin"), "read");
    ASSERT_NE(f, nullptr);
    // Both bytes are FF, so the value is -1 in either byte order and none has to be set. Read as
    // unsigned it would be 65535.
    EXPECT_EQ(numbers(call(f, "readint16", {L(1)})), std::vector<double>{-1});
    dir_.write("lines.txt", "A\r\nB");
    t_object *g = open(dir_.file("lines.txt"), "read");
    t_atom line = call(g, "readline");
    EXPECT_EQ(atom_getsym(&line), gensym("A"));
    // The line is returned without its break, but the position passes both break characters: one
    // for A and two for the break make 3. The last line needs no break to be returned.
    EXPECT_EQ(object_attr_getlong(g, gensym("position")), 3);
    line = call(g, "readline");
    EXPECT_EQ(atom_getsym(&line), gensym("B"));
    EXPECT_EQ(object_attr_getlong(g, gensym("eof")), 4);
}

TEST_F(FileObject, ReadsPastTheEndAndWritesWithoutAccessAreRefused) {
    dir_.write("three.bin", "abc");
    t_object *f = open(dir_.file("three.bin"), "read");
    ASSERT_NE(f, nullptr);
    ConsoleCapture cap;
    // A read that asks for too much still delivers what is there, three of five bytes, and reports
    // the error as well.
    EXPECT_EQ(numbers(call(f, "readbytes", {L(5)})), (std::vector<double>{'a', 'b', 'c'}));
    EXPECT_TRUE(cap.mentions("readbytes: read past the end of the file"));
    EXPECT_TRUE(numbers(call(f, "readint32", {L(1)})).empty()) << "nothing is left to read";
    t_atom rv = call(f, "writebytes", {L(65)});
    EXPECT_EQ(atom_getlong(&rv), 0);
    EXPECT_TRUE(cap.mentions("writebytes: the file is open for reading only"));
    EXPECT_EQ(dir_.read("three.bin"), "abc");
}

TEST_F(FileObject, WritesFollowTheAccessTheFileWasOpenedWith) {
    // Changing the access attribute of an open file changes nothing until
    // the next "open": a file opened for reading refuses writes with the
    // error, one opened for writing keeps taking them.
    struct Case {
        const char *opened;
        const char *changedTo;
        t_atom_long written;
        bool refused;
        // Opening an existing file for writing does not empty it: the A replaces the first byte
        // and "bc" stays behind it.
        const char *after;
    } cases[] = {{"read", "write", 0, true, "abc"},
                 {"read", "readwrite", 0, true, "abc"},
                 {"readwrite", "read", 1, false, "Abc"},
                 {"write", "read", 1, false, "Abc"}};
    int n = 0;
    for (const Case &k : cases) {
        std::string name = "access" + std::to_string(n++) + ".txt";
        dir_.write(name.c_str(), "abc");
        t_object *f = open(dir_.file(name.c_str()), k.opened);
        ASSERT_EQ(object_attr_getlong(f, gensym("isopen")), 1) << k.opened;
        object_attr_setsym(f, gensym("access"), gensym(k.changedTo));
        // Created anew for each case, so an error from an earlier row cannot count for this one.
        ConsoleCapture cap;
        t_atom rv = call(f, "writebytes", {L('A')});
        EXPECT_EQ(atom_getlong(&rv), k.written) << k.opened << " then " << k.changedTo;
        EXPECT_EQ(cap.mentions("writebytes: the file is open for reading only"), k.refused) << k.opened;
        call(f, "close");
        EXPECT_EQ(dir_.read(name.c_str()), k.after) << k.opened << " then " << k.changedTo;
    }
}

TEST_F(FileObject, AHugeCountIsRefusedAsAReadPastTheEnd) {
    // Counts whose byte size does not fit in 64 bits must not wrap round
    // into a small read.
    dir_.write("two.bin", std::string(16, '\0'));
    t_object *f = open(dir_.file("two.bin"), "read");
    ASSERT_NE(f, nullptr);
    ConsoleCapture cap;
    // Eight bytes for each value make 2^64 + 8, which wraps to 8 in 64 bits. A wrapped size would
    // read one value without an error, while the 16 bytes in the file must give two values and the
    // message.
    const t_atom_long huge = (t_atom_long(1) << 61) + 1;
    EXPECT_EQ(numbers(call(f, "readfloat64", {L(huge)})).size(), 2u);
    EXPECT_TRUE(cap.mentions("readfloat64: read past the end of the file"));
}

TEST_F(FileObject, ThePositionOfADiskFileMayPassItsEnd) {
    t_object *f = open(dir_.file("gap.bin"), "write");
    ASSERT_EQ(object_attr_getlong(f, gensym("isopen")), 1);
    // The file is new and empty, so this position lies past its end. The byte written there makes
    // the length 4, and the three skipped bytes read back as zeros.
    object_attr_setlong(f, gensym("position"), 3);
    EXPECT_EQ(object_attr_getlong(f, gensym("position")), 3);
    t_atom rv = call(f, "writebytes", {L(7)});
    EXPECT_EQ(atom_getlong(&rv), 1);
    EXPECT_EQ(object_attr_getlong(f, gensym("eof")), 4);
    object_attr_setlong(f, gensym("position"), -5);
    EXPECT_EQ(object_attr_getlong(f, gensym("position")), 0) << "a negative position is the start";
    call(f, "close");
    EXPECT_EQ(dir_.read("gap.bin"), std::string("\0\0\0\7", 4));
}

TEST_F(FileObject, AFileOpenedForWritingOnlyRefusesReads) {
    dir_.write("written.txt", "line\n");
    t_object *f = open(dir_.file("written.txt"), "write");
    ASSERT_EQ(object_attr_getlong(f, gensym("isopen")), 1);
    struct Case {
        const char *selector;
        std::vector<t_atom> args;
    } cases[] = {{"readbytes", {L(2)}}, {"readfloat32", {L(1)}}, {"readline", {}}, {"readtext", {}}};
    for (const Case &k : cases) {
        ConsoleCapture cap;
        t_atom rv = call(f, k.selector, k.args);
        // The marker from `call`, or any other answer that is not an array, passes: a refused read
        // must not hand back an object that someone would have to free.
        EXPECT_NE(atom_gettype(&rv), ATOMTYPE_OBJ) << k.selector << ": no result";
        EXPECT_TRUE(cap.mentions(std::string(k.selector) + ": the file is open for writing only")) << k.selector;
    }
}

TEST_F(FileObject, MissingOrWronglyTypedArgumentsAreRefusedAndChangeNothing) {
    dir_.write("args.bin", "abcd");
    t_object *f = open(dir_.file("args.bin"), "readwrite");
    ASSERT_EQ(object_attr_getlong(f, gensym("isopen")), 1);
    t_atom word;
    // A symbol where a number is expected; it stands in for a wrongly typed argument in the cases
    // below.
    atom_setsym(&word, gensym("two"));
    struct Case {
        const char *selector;
        std::vector<t_atom> args;
        const char *error;
    } cases[] = {
        {"readbytes", {}, "readbytes: expects a count"},
        {"readint32", {word}, "readint32: expects a count"},
        {"readstring", {word}, "readstring: expects a count"},
        {"readline", {word}, "readline: expects a maximum length"},
        {"writebytes", {}, "writebytes: expects numbers"},
        {"writeint16", {L(1), word}, "writeint16: expects numbers"},
        {"writefloat64", {word}, "writefloat64: expects numbers"},
        {"writestring", {}, "writestring: expects a symbol or a string"},
        {"writestring", {L(7)}, "writestring: expects a symbol or a string"},
        {"writeline", {L(7)}, "writeline: expects a symbol or a string"},
    };
    for (const Case &k : cases) {
        ConsoleCapture cap;
        t_atom rv = call(f, k.selector, k.args);
        EXPECT_TRUE(cap.mentions(k.error)) << k.selector;
        // Either the method left the marker symbol in place or it answered 0; both count as
        // "nothing done".
        EXPECT_TRUE(atom_gettype(&rv) == ATOMTYPE_SYM || atom_getlong(&rv) == 0) << k.selector;
        EXPECT_EQ(object_attr_getlong(f, gensym("position")), 0) << k.selector;
    }
    call(f, "close");
    EXPECT_EQ(dir_.read("args.bin"), "abcd");
}

TEST_F(FileObject, OpeningAMissingFileReadsNothingOrCreatesIt) {
    t_object *reader = open(dir_.file("absent.txt"), "read");
    // A missing file does not make the object null; it exists, is not open, and reading from it
    // gives nothing.
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(object_attr_getlong(reader, gensym("isopen")), 0);
    EXPECT_TRUE(numbers(call(reader, "readbytes", {L(1)})).empty());
    t_atom rv;
    t_object *writer = open(dir_.file("made.txt"), "write");
    ASSERT_EQ(object_attr_getlong(writer, gensym("isopen")), 1);
    EXPECT_EQ(object_attr_getsym(writer, gensym("filename")), gensym("made.txt"));
    // Fixes the line break, so the expected "\n" does not depend on the platform's native one.
    object_attr_setsym(writer, gensym("linebreak"), gensym("unix"));
    rv = call(writer, "writeline", {[] {
                  t_atom a;
                  atom_setsym(&a, gensym("hello"));
                  return a;
              }()});
    // Counts the five characters of the text only; with its break the file holds six bytes.
    EXPECT_EQ(atom_getlong(&rv), 5);
    call(writer, "close");
    EXPECT_EQ(dir_.read("made.txt"), "hello\n");
}

TEST_F(FileObject, UnknownSettingsFallBackToTheirDefaults) {
    t_object *f = open(dir_.file("settings.txt"), "write");
    struct Case {
        // The rows run one after another on one object, so each starts from what earlier rows
        // left. The access row shows that an unknown word gives a fixed default and does not keep
        // the old value: the file was opened with "write", yet "append" stores "read".
        const char *attr;
        const char *given;
        const char *stored;
    } cases[] = {{"byteorder", "middle", "native"}, {"byteorder", "big", "big"}, {"linebreak", "amiga", "native"},
                 {"linebreak", "dos", "dos"},       {"access", "append", "read"}};
    for (const Case &k : cases) {
        object_attr_setsym(f, gensym(k.attr), gensym(k.given));
        EXPECT_EQ(object_attr_getsym(f, gensym(k.attr)), gensym(k.stored)) << k.attr << " " << k.given;
    }
}

} // namespace
