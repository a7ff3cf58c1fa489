// The colour selector: the slider texts typed in each number format, the
// change messages a colour change sends or keeps back, the format buttons,
// the swatch grid and storing into a swatch; and the swatches file: how
// many entries a file sets, entries of the wrong shape, and the fallback
// when a file holds no swatches.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <string>

#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "uikit/colour/colour_selector.h"
#include "uikit/colour/colour_swatches.h"
#include "uikit_support.h"

namespace {

using namespace tessel::uikit::colour;

// Whatever the format, the result is on the 0 to 255 scale: "0.5" in the unit format is 0.5 * 255
// = 127.5, and "a0" in hex is 10 * 16 = 160. Values outside the range end at 0 or 255, even a hex
// text as long as twelve digits. The minus written as three UTF-8 bytes counts as a sign too; its
// literal is split because the hex escape would otherwise take the 3 as one more digit. A mode
// that is no known format, here 4, gives 0.
TEST(ColourSelectorText, TypedValuesAreReadInTheChosenFormatAndClamped) {
    struct Case {
        int mode;
        const char *text;
        double value;
    } const cases[] = {
        {kDisplayBytes, "128", 128}, {kDisplayBytes, "300", 255}, {kDisplayBytes, "-4", 0},
        {kDisplayUnit, "0.5", 127.5}, {kDisplayUnit, "1.5", 255}, {kDisplayUnit, "-3", 0},
        {kDisplayUnit, "\xE2\x88\x92" "3", 0}, {kDisplayHex, "FF", 255}, {kDisplayHex, "1FF", 255},
        {kDisplayHex, "a0", 160}, {kDisplayHex, "123456789ABC", 255}, {4, "12", 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(colourValueFromText(c.mode, juce::String::fromUTF8(c.text)), c.value)
            << c.mode << " " << c.text;
}

// The reverse direction, again from the 0 to 255 scale: 51 / 255 = 0.2 is shown with two decimals
// as "0.20", and 171 = 10 * 16 + 11 as "AB". An unknown mode gives an empty text.
TEST(ColourSelectorText, ValuesAreShownInTheChosenFormat) {
    EXPECT_EQ(colourValueText(kDisplayBytes, 200), "200");
    EXPECT_EQ(colourValueText(kDisplayUnit, 255), "1.00");
    EXPECT_EQ(colourValueText(kDisplayUnit, 51), "0.20");
    EXPECT_EQ(colourValueText(kDisplayHex, 171), "AB");
    EXPECT_EQ(colourValueText(7, 10), "");
}

// Counts the change messages a selector sends.
struct Counter : juce::ChangeListener {
    int count = 0;
    void changeListenerCallback(juce::ChangeBroadcaster *) override { ++count; }
};

class ColourSelector : public ::testing::Test {
protected:
    // Swatch colours are read and stored through free functions, so they outlive the selector;
    // they are saved here and put back in TearDown. The starting colour is set quietly, and the
    // loop runs once before the count is cleared, so a message still pending is not charged to the
    // test.
    void SetUp() override {
        for (int i = 0; i < kSwatchCount; ++i) saved_[size_t(i)] = swatchColour(i);
        selector_.addChangeListener(&counter_);
        selector_.setCurrentColour(juce::Colours::white.withAlpha(0.5f), true);
        tessel::test::runLoopFor(20);
        counter_.count = 0;
    }
    void TearDown() override {
        // The counter is declared after the selector and so destroyed before it; taking it off
        // here keeps the selector from holding a dead listener.
        selector_.removeChangeListener(&counter_);
        for (int i = 0; i < kSwatchCount; ++i) storeSwatch(i, saved_[size_t(i)]);
    }
    // JUCE delivers posted change messages from the message loop and merges those still pending
    // into one callback. The loop therefore has to run before the count is read, and the result is
    // the number of callbacks, not of changes made.
    int messagesAfter(const std::function<void()> &change) {
        counter_.count = 0;
        change();
        tessel::test::runLoopFor(30);
        return counter_.count;
    }
    // triggerClick() only posts the click, so its effect shows after the loop has run.
    void click(juce::Button *b) { b->triggerClick(); tessel::test::runLoopFor(20); }

    ColourSelectorWithSwatches selector_;
    Counter counter_;
    std::array<t_jrgba, kSwatchCount> saved_{};
};

// Each step starts from the colour the step before left: red is new, red again is no change, and
// blue is taken over quietly.
TEST_F(ColourSelector, OnlyAChangeThatIsNotQuietIsReported) {
    const juce::Colour red(0xffff0000), blue(0xff0000ff);
    EXPECT_EQ(messagesAfter([&] { selector_.setCurrentColour(red, false); }), 1);
    // The colour already shown: nothing at all.
    EXPECT_EQ(messagesAfter([&] { selector_.setCurrentColour(red, false); }), 0);
    EXPECT_EQ(messagesAfter([&] { selector_.setCurrentColour(blue, true); }), 0);
    EXPECT_EQ(selector_.slider(2)->getValue(), 255) << "a quiet change still moves the sliders";
    // Red is reported again because the quiet change made blue the current colour.
    EXPECT_EQ(messagesAfter([&] { selector_.setCurrentColour(red, false); }), 1);
    EXPECT_EQ(selector_.getCurrentColour(), red);
}

TEST_F(ColourSelector, TheAlphaIsKeptAndTheSlidersMakeTheColour) {
    selector_.setCurrentColour(juce::Colour(juce::uint8(10), juce::uint8(20), juce::uint8(30), juce::uint8(40)), false);
    EXPECT_EQ(selector_.getCurrentColour().getAlpha(), 40);
    // Slider 0 is the red channel. Moving it from 10 to 200 must rebuild the colour from all three
    // sliders and keep the alpha of 40, which has no part in the move.
    EXPECT_EQ(messagesAfter([&] { selector_.slider(0)->setValue(200, juce::sendNotificationSync); }), 1);
    EXPECT_EQ(selector_.getCurrentColour(), juce::Colour(juce::uint8(200), juce::uint8(20), juce::uint8(30), juce::uint8(40)));
}

TEST_F(ColourSelector, OneNumberFormatIsAlwaysChosenAndTheSlidersFollowIt) {
    // Full red puts slider 0 at 255, so the same value can be read as "255" and later as "FF".
    selector_.setCurrentColour(juce::Colour(0xffff0000), false);
    ColourTextButton *bytes = selector_.textButton(kDisplayBytes), *hex = selector_.textButton(kDisplayHex);
    click(bytes);
    EXPECT_TRUE(bytes->getToggleState());
    EXPECT_EQ(selector_.slider(0)->getTextFromValue(selector_.slider(0)->getValue()), "255");
    click(bytes); // the chosen one stays chosen
    EXPECT_TRUE(bytes->getToggleState());
    click(hex);
    EXPECT_TRUE(hex->getToggleState());
    EXPECT_FALSE(bytes->getToggleState());
    EXPECT_FALSE(selector_.textButton(kDisplayUnit)->getToggleState());
    EXPECT_EQ(selector_.slider(0)->getTextFromValue(selector_.slider(0)->getValue()), "FF");
    EXPECT_EQ(lastDisplayMode(), kDisplayHex) << "the next selector starts in the format chosen last";
    // The chosen format is remembered beyond this selector, so the test ends by choosing the unit
    // format.
    click(selector_.textButton(kDisplayUnit));
}

// Swatches are numbered row by row: 7 ends the first row, 8 starts the second in the same column
// as 0, and 55 = 6 * 8 + 7 ends the seventh. Rows are 22 apart.
TEST_F(ColourSelector, TheSwatchesLieInSevenRowsOfEight) {
    const auto &swatches = selector_.swatches();
    // An ASSERT, because the lines below index up to 55.
    ASSERT_EQ(swatches.size(), kSwatchCount);
    EXPECT_EQ(swatches[7]->getY(), swatches[0]->getY());
    EXPECT_EQ(swatches[8]->getY(), swatches[0]->getY() + 22);
    EXPECT_EQ(swatches[55]->getY(), swatches[0]->getY() + 6 * 22);
    EXPECT_EQ(swatches[8]->getX(), swatches[0]->getX());
    // The band under the buttons: 7 rows of 22 and two gaps of 4.
    const int band = 420 - swatches[0]->getY() + 4 + 2;
    // Both sides come to 162, which puts the top of the first row at 420 + 6 - 162 = 264.
    EXPECT_EQ(band, 7 * 22 + 8);
}

TEST_F(ColourSelector, StoreThenASwatchClickStoresTheColourAndASecondClickPicksIt) {
    const juce::Colour green(0xff00ff00);
    selector_.setCurrentColour(green, false);
    // Store only arms the selector; the colour goes into whichever swatch is pressed next.
    click(selector_.textButton(JColourSelector::kStore));
    EXPECT_TRUE(selector_.storeArmed());
    SwatchComponent *third = selector_.swatches()[2];
    // The press is handed straight to the component, so no real mouse is needed.
    third->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, third, third, juce::Time::getCurrentTime(), {},
                                      juce::Time::getCurrentTime(), 1, false));
    // Arming lasts for one swatch: the press that stores also releases the button, so the next
    // press picks a colour instead of overwriting one.
    EXPECT_FALSE(selector_.storeArmed());
    EXPECT_FALSE(selector_.textButton(JColourSelector::kStore)->getToggleState());
    EXPECT_EQ(selector_.getSwatchColour(2), green);
    EXPECT_TRUE(swatchesChanged());
    // A different colour in between, so that green at the end can only have come from the swatch.
    selector_.setCurrentColour(juce::Colour(0xff123456), false);
    third->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, third, third, juce::Time::getCurrentTime(), {},
                                      juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ(selector_.getCurrentColour(), green);
}

// ---- the swatches file ----

t_pathid folderId(const std::string &folder) {
    // The trailing slash marks the whole text as a folder; the name part is not used. 0 is
    // returned when the path cannot be resolved.
    t_pathid id = 0;
    char name[MAX_PATH_CHARS];
    return path_frompathname((folder + "/").c_str(), &id, name) == 0 ? id : 0;
}

// Builds a file's JSON with n equal entries: entries(2, "[0, 0, 1, 1]") gives {"swatches":
// [{"color": [0, 0, 1, 1]}, {"color": [0, 0, 1, 1]}]}.
std::string entries(int n, const char *colour) {
    std::string s = R"({"swatches": [)";
    for (int i = 0; i < n; ++i) s += std::string(i ? ", " : "") + R"({"color": )" + colour + "}";
    return s + "]}";
}

class SwatchesFile : public ::testing::Test {
protected:
    // Reading a file overwrites the shared swatches, so these tests save and restore them as well.
    void SetUp() override {
        for (int i = 0; i < kSwatchCount; ++i) saved_[size_t(i)] = swatchColour(i);
    }
    void TearDown() override {
        for (int i = 0; i < kSwatchCount; ++i) storeSwatch(i, saved_[size_t(i)]);
    }
    tessel::test::TempFolder dir_{"swatches-test"};
    std::array<t_jrgba, kSwatchCount> saved_{};
};

TEST_F(SwatchesFile, AFileSetsAtMostFiftySixSwatchesAndShortFilesKeepTheRest) {
    const t_pathid folder = folderId(dir_.path().string());
    // Four entries more than there are swatches: the read still succeeds and the surplus is
    // dropped.
    dir_.write("sixty.tesselswatches", entries(60, "[0.25, 0.5, 0.75, 1.0]"));
    ASSERT_EQ(colorswatches_read("sixty.tesselswatches", folder), 0);
    for (int i = 0; i < kSwatchCount; ++i) EXPECT_DOUBLE_EQ(swatchColour(i).green, 0.5) << i;

    // Swatch 20 lies past the ten entries of the next file. Its red of 1 differs from the 0.25 the
    // first file gave it, so a kept colour can be told from an older one.
    storeSwatch(20, t_jrgba{1, 0, 0, 1});
    dir_.write("ten.tesselswatches", entries(10, "[0, 0, 1, 1]"));
    ASSERT_EQ(colorswatches_read("ten.tesselswatches", folder), 0);
    EXPECT_DOUBLE_EQ(swatchColour(9).blue, 1);
    EXPECT_DOUBLE_EQ(swatchColour(20).red, 1) << "swatches past the file's entries keep their colours";
}

TEST_F(SwatchesFile, AnEntryWithoutFourNumbersKeepsItsSwatch) {
    const t_pathid folder = folderId(dir_.path().string());
    storeSwatch(0, t_jrgba{0.1, 0.2, 0.3, 1});
    // A bad entry still uses up its place: the first has three numbers and leaves swatch 0 alone,
    // the second goes to swatch 1, and the bare 7 does not make the read fail.
    dir_.write("three.tesselswatches", R"({"swatches": [{"color": [1, 1, 1]}, {"color": [0, 1, 0, 1]}, 7]})");
    ASSERT_EQ(colorswatches_read("three.tesselswatches", folder), 0);
    EXPECT_DOUBLE_EQ(swatchColour(0).red, 0.1);
    EXPECT_DOUBLE_EQ(swatchColour(1).green, 1);
}

// An empty list, a value that is no list, a missing key, broken JSON and a missing file all give
// -1.
TEST_F(SwatchesFile, AFileWithoutSwatchesReadsNothing) {
    const t_pathid folder = folderId(dir_.path().string());
    const t_jrgba before = swatchColour(3);
    struct Case {
        const char *name, *text;
    } const cases[] = {{"empty.tesselswatches", R"({"swatches": []})"},
                       {"text.tesselswatches", R"({"swatches": "red"})"},
                       {"nokey.tesselswatches", R"({"colors": [{"color": [1, 0, 0, 1]}]})"},
                       {"broken.tesselswatches", "{\"swatches\": [{"}};
    for (const Case &c : cases) {
        dir_.write(c.name, c.text);
        EXPECT_EQ(colorswatches_read(c.name, folder), -1) << c.name;
    }
    EXPECT_EQ(colorswatches_read("missing.tesselswatches", folder), -1);
    EXPECT_DOUBLE_EQ(swatchColour(3).red, before.red);
}

TEST_F(SwatchesFile, AnEmptyListInTheSwatchesFileFallsBackToTheOlderFile) {
    const t_pathid folder = folderId(dir_.path().string());
    // A file that exists but holds no entries counts as not read, so the initial read goes on to
    // swatches.tesselpref and returns that file's success.
    dir_.write("swatches.tesselswatches", R"({"swatches": []})");
    dir_.write("swatches.tesselpref", entries(2, "[0.5, 0.5, 0.5, 1]"));
    EXPECT_EQ(colorswatches_initialread(folder), 0);
    EXPECT_DOUBLE_EQ(swatchColour(1).red, 0.5);
}

TEST_F(SwatchesFile, WrittenSwatchesReadBackTheSame) {
    const t_pathid folder = folderId(dir_.path().string());
    // Multiples of 1/8 are exact in binary and short in decimal, so they come back unchanged from
    // the text.
    storeSwatch(5, t_jrgba{0.125, 0.375, 0.625, 0.875});
    ASSERT_EQ(colorswatches_write("out.tesselswatches", folder), 0);
    const std::string text = dir_.read("out.tesselswatches");
    EXPECT_NE(text.find("\"swatches\""), std::string::npos);
    // Overwritten before the read, so the values checked below must come from the file.
    storeSwatch(5, t_jrgba{0, 0, 0, 1});
    ASSERT_EQ(colorswatches_read("out.tesselswatches", folder), 0);
    EXPECT_DOUBLE_EQ(swatchColour(5).green, 0.375);
    EXPECT_DOUBLE_EQ(swatchColour(5).alpha, 0.875);
}

} // namespace
