/*
 * Checks the messages that the fileusage calls append to a binbuf, where each report becomes one
 * line addressed to #CX. The fixture gives each test its own list, and the table tests clear it
 * before every case so that only one report is in it. Whole messages are compared as text, but
 * names with special characters are looked up atom by atom.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/console_capture.h"
#include "tessel/files/fileusage.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

// The handle starts empty and binbuf_totext fills it. The string is copied out by the reported
// length before the handle is freed.
std::string textOf(t_binbuf *b) {
    t_handle h = sysmem_newhandle(0);
    t_atom_long length = 0;
    binbuf_totext(b, h, &length);
    std::string text(*h, size_t(length));
    sysmem_freehandle(h);
    return text;
}

class FileUsage : public ::testing::Test {
protected:
    void SetUp() override { list_ = binbuf_new(); }
    void TearDown() override { object_free(list_); }
    t_binbuf *list_ = nullptr;
};

// addfile keeps only the last part of a path, so "/some/folder/sound.wav" is reported as
// sound.wav, while addpathname keeps the path whole. A file that does not exist is still reported.
TEST_F(FileUsage, EachReportBecomesOneMessageToTheCollector) {
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*report)(t_binbuf *);
        std::string text;
    } cases[] = {
        {[](t_binbuf *b) { fileusage_addfile(b, 1, gensym("/some/folder/sound.wav"), -7); },
         "#CX addfile 1 sound.wav -7;"},
        {[](t_binbuf *b) { fileusage_addfile(b, 0, gensym("fileusage-nowhere-at-all.txt"), 0); },
         "#CX addfile 0 fileusage-nowhere-at-all.txt 0;"},
        {[](t_binbuf *b) { fileusage_addfilename(b, 3, gensym("loop.aif")); }, "#CX addfilename 3 loop.aif;"},
        {[](t_binbuf *b) { fileusage_addpathname(b, 0, gensym("/tmp/x.txt")); }, "#CX addpathname 0 /tmp/x.txt;"},
        {[](t_binbuf *b) { fileusage_copyfolder(b, gensym("media"), 1); }, "#CX copyfolder media 1;"},
        {[](t_binbuf *b) { fileusage_makefolder(b, gensym("data")); }, "#CX makefolder data;"},
    };
    for (const Case &k : cases) {
        binbuf_clear(list_);
        k.report(list_);
        // The text may end in line breaks, spaces or a zero byte, which are cut before the exact
        // comparison.
        std::string text = textOf(list_);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\0')) text.pop_back();
        EXPECT_EQ(text, k.text);
    }
}

// In message text, "#1", "$1" and ";" have meanings of their own, so each name must be stored as
// one symbol, unchanged. The atoms are read directly, since text could not show that difference
// reliably.
TEST_F(FileUsage, NamesAreAddedAsTheyAreNeverAsArguments) {
    struct Case {
        void (*report)(t_binbuf *);
        const char *name;
    } cases[] = {
        {[](t_binbuf *b) { fileusage_addfilename(b, 0, gensym("#1weird.txt")); }, "#1weird.txt"},
        {[](t_binbuf *b) { fileusage_addpathname(b, 0, gensym("/tmp/#2-take.wav")); }, "/tmp/#2-take.wav"},
        {[](t_binbuf *b) { fileusage_makefolder(b, gensym("$1")); }, "$1"},
        {[](t_binbuf *b) { fileusage_copyfolder(b, gensym(";media"), 0); }, ";media"},
    };
    for (const Case &k : cases) {
        binbuf_clear(list_);
        k.report(list_);
        // Both offsets start at 0 and carry the read position from one binbuf_getatom call to the
        // next, so every case needs fresh ones.
        t_atom_long type = 0, value = 0;
        t_atom a{};
        bool found = false;
        while (binbuf_getatom(list_, &type, &value, &a) == 0)
            if (atom_gettype(&a) == ATOMTYPE_SYM && atom_getsym(&a) == gensym(k.name)) found = true;
        EXPECT_TRUE(found) << k.name;
    }
}

// The failure must show in both places: an error on the console that names the package, and no
// addpackage message in the list.
TEST_F(FileUsage, APackageThatIsNotInstalledIsReportedAndNotAdded) {
    t_atom items[2];
    atom_setsym(items, gensym("a"));
    atom_setsym(items + 1, gensym("b"));
    t_atomarray *array = atomarray_new(2, items);
    tessel::test::ConsoleCapture cap;
    fileusage_addpackage(list_, gensym("fileusage-no-such-package"), reinterpret_cast<t_object *>(array));
    EXPECT_TRUE(cap.mentions("unable to locate package 'fileusage-no-such-package', could not add to standalone"));
    EXPECT_EQ(textOf(list_).find("addpackage"), std::string::npos);
    // The array still belongs to the test after the call.
    object_free(array);
}

} // namespace
