/*
 * Checks the box colour table, the palette and the saving of the table as messages. The fixture
 * installs captureWriter as the preference writer, so a save ends up in the globals written and
 * writtenName, where the tests read it. The colours are process-wide state: SetUp copies them and
 * TearDown puts them back, so a test may change them freely.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/box_colors.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/runtime/boxcolor.h"

#include "support/console_capture.h"

namespace {

std::string written;
std::string writtenName;

bool captureWriter(t_binbuf *lines, const char *filename) {
    t_handle h = sysmem_newhandle(0);
    t_atom_long length = 0;
    binbuf_totext(lines, h, &length);
    // The characters are copied by length before the handle goes; written then outlives the call,
    // and the next save replaces it.
    written.assign(*h, size_t(length));
    sysmem_freehandle(h);
    writtenName = filename;
    return true;
}

// The preference files of the test, and the colours as they were, restored
// after each test.
class BoxColors : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < BOXCOLOR_COUNT; ++i) {
            t_rgbcolor c{};
            // A call of box_getcolor posts to the console, so the test that counts entries opens
            // its capture after these reads.
            box_getcolor(nullptr, int16_t(i), &c);
            saved_[i] = c;
        }
        tessel::runtime::setTextPreferenceFiles(captureWriter, nullptr);
        written.clear();
    }
    void TearDown() override {
        // The writer is taken out before the colours are restored, and the false below asks for no
        // save.
        tessel::runtime::setTextPreferenceFiles(nullptr, nullptr);
        for (int i = 0; i < BOXCOLOR_COUNT; ++i) tessel::runtime::boxcolorSet(i, saved_[i], false);
    }
    t_rgbcolor saved_[BOXCOLOR_COUNT];
};

} // namespace

TEST_F(BoxColors, TheFirstEqualColourGivesItsIndex) {
    t_rgbcolor grey{0xaaaa, 0xaaaa, 0xaaaa};
    EXPECT_EQ(boxcolor_rgb2index(&grey), 0);
    t_rgbcolor pink{0xffff, 0x8a3c, 0xd709};
    EXPECT_EQ(boxcolor_rgb2index(&pink), 15);
    // These differ from the grey in a single component, two of them by just 1, so the match must
    // be exact in all 16 bits of each component.
    for (t_rgbcolor near : {t_rgbcolor{0xaaab, 0xaaaa, 0xaaaa}, t_rgbcolor{0xaaaa, 0xaaa9, 0xaaaa},
                            t_rgbcolor{0xaaaa, 0xaaaa, 0}})
        EXPECT_EQ(boxcolor_rgb2index(&near), -1);
    EXPECT_EQ(boxcolor_rgb2index(nullptr), -1);
}

TEST_F(BoxColors, GettingABoxColourIsReportedAsACallToReplace) {
    tessel::test::ConsoleCapture console;
    t_rgbcolor c{};
    box_getcolor(nullptr, 5, &c);
    EXPECT_EQ(c.red, 0xffff);
    EXPECT_EQ(c.green, 0xe3d6);
    EXPECT_EQ(c.blue, 0x170a);
    ASSERT_EQ(console.entries().size(), 1u);
    EXPECT_EQ(console.entries()[0].kind, 3);
    EXPECT_EQ(console.entries()[0].text, "box_getcolor: we need a simple way to do this.");
}

TEST_F(BoxColors, ThePaletteStartsWhiteBlackAndHasItsGreys) {
    struct Case {
        int16_t index;
        t_rgbcolor colour;
    };
    const Case cases[] = {{0, {0xffff, 0xffff, 0xffff}}, {1, {0, 0, 0}},           {2, {0xce00, 0x9c00, 0x6300}},
                          {7, {0x3333, 0x6666, 0x6666}}, {20, {0xeeee, 0xeeee, 0xeeee}}, {30, {0x1111, 0x1111, 0x1111}}};
    for (const Case &c : cases) {
        // The start value 1, 2, 3 matches no case, so the black of index 1 can't be mistaken for a
        // colour that was never filled in.
        t_rgbcolor got{1, 2, 3};
        palette_getcolor(nullptr, c.index, &got);
        EXPECT_EQ(got.red, c.colour.red) << c.index;
        EXPECT_EQ(got.green, c.colour.green) << c.index;
        EXPECT_EQ(got.blue, c.colour.blue) << c.index;
    }
    t_rgbcolor untouched{1, 2, 3};
    // An index outside the palette leaves the caller's colour as it was.
    palette_getcolor(nullptr, 999, &untouched);
    EXPECT_EQ(untouched.red, 1);
}

// The high byte of a component is what gets saved: 0xaaaa becomes 170, and the pink 0x8a3c and
// 0xd709 become 138 and 215.
TEST_F(BoxColors, SavingWritesOneMessagePerIndexIn8BitComponents) {
    boxcolor_savetable();
    EXPECT_EQ(writtenName, "tesselboxcolors.txt");
    EXPECT_EQ(written.rfind("boxcolor 0 170 170 170 0;", 0), 0u) << written;
    EXPECT_NE(written.find("boxcolor 15 255 138 215 0;"), std::string::npos) << written;
    size_t lines = 0;
    // A semicolon ends each message, so counting them counts the indexes written.
    for (char c : written) lines += c == ';';
    EXPECT_EQ(lines, 16u);
}

TEST_F(BoxColors, TheBoxcolorMessageSetsIndexesOneToFifteenAndSavesWhenAsked) {
    // An 8-bit component goes into the high byte with a zero low byte: 0x12 is stored as 0x1200.
    tessel::runtime::boxcolorMessage(3, 0x12, 0x34, 0x56, false);
    t_rgbcolor set{0x1200, 0x3400, 0x5600};
    EXPECT_EQ(boxcolor_rgb2index(&set), 3);
    EXPECT_TRUE(written.empty());
    // The refused indexes 0 and 16 ask for a save too and must come before the accepted 4: written
    // is not cleared in between, so it would no longer be empty.
    tessel::runtime::boxcolorMessage(0, 1, 2, 3, true); // index 0 stays
    EXPECT_TRUE(written.empty());
    tessel::runtime::boxcolorMessage(16, 1, 2, 3, true);
    EXPECT_TRUE(written.empty());
    tessel::runtime::boxcolorMessage(4, 1, 2, 3, true);
    EXPECT_NE(written.find("boxcolor 4 1 2 3 0;"), std::string::npos) << written;
    // Without the application's preference files nothing is read.
    tessel::runtime::setTextPreferenceFiles(nullptr, nullptr);
    EXPECT_EQ(tessel::runtime::boxcolorsRead(), -1);
}
