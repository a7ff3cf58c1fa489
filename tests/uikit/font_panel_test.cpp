// The font panel: the targets' common font with its mixed parts, the
// chooser's reports through the global object turned into one undoable
// change of the boxes, a typed size within its tolerance, the sizes shown
// without trailing zeros, and the recent and favourite font lists kept and
// written to their files.
#include <gtest/gtest.h>

#include <string>

#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"
#include "uikit/font_chooser_window.h"
#include "uikit/font_panel.h"
#include "uikit_support.h"

namespace font_panel_test {

using namespace tessel::uikit;

// The fixture builds a patcher with two boxes and makes them the targets of the panel that
// fontpanel_get returns. Attributes set on the global object stand in for the chooser's reports:
// the panel hears them and passes the change on to its targets, where the tests read it back. The
// panel outlives each fixture, so its targets have to be set and cleared around each patcher. The
// font lists are reached through functions that take no panel, and are tested without the fixture.
t_object *tessel() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

class FontPanel : public ::testing::Test {
protected:
    // Object boxes "a" and "b" of the given sizes (same name and face).
    void SetUp() override {
        // This is a format string with three gaps, filled in order by the id, the left edge and
        // the size. The size goes in as text, so "12.0" reaches the JSON exactly as written.
        const std::string box = R"({"box": {"id": "%s", "tesselclass": "newobj", "text": "t b",
            "patching_rect": [%d, 10.0, 60.0, 22.0], "fontname": "Arial", "fontsize": %s}})";
        char a[512], b[512];
        std::snprintf(a, sizeof a, box.c_str(), "a", 10, "12.0");
        std::snprintf(b, sizeof b, box.c_str(), "b", 100, "14.0");
        patcher_ = tessel::test::patcherFromJsonText(std::string(R"({"patcher": {"fileversion": 1, "boxes": [)") + a +
                                                     ", " + b + R"(], "lines": []}})");
        // A fatal failure in SetUp skips the test body, so the tests can use patcher_ and panel_
        // without checking them again.
        ASSERT_NE(patcher_, nullptr);
        panel_ = fontpanel_get();
        ASSERT_NE(panel_, nullptr);
        targetBoth();
    }
    // Box "a" comes first, and its size is the one reported when the sizes differ. Tests that
    // clear the targets call this again to restore them.
    void targetBoth() {
        t_atom targets[2];
        atom_setobj(targets, box("a"));
        atom_setobj(targets + 1, box("b"));
        fontpanel_settargets(panel_, 2, targets);
    }
    void TearDown() override {
        fontpanel_close();
        // The targets are dropped before the patcher is freed, because the panel lives on and
        // would otherwise be left with boxes that no longer exist.
        fontpanel_settargets(panel_, 0, nullptr);
        object_free(patcher_);
    }
    t_object *box(const char *id) { return jpatcher_getboxbyid(patcher_, gensym(id)); }
    double size(const char *id) { return object_attr_getfloat(box(id), gensym("fontsize")); }

    t_object *patcher_ = nullptr;
    t_fontpanel *panel_ = nullptr;
};

TEST_F(FontPanel, TheCommonFontMarksThePartsTheTargetsDoNotShare) {
    SelectionFont f = fontpanel_getselectionfont(panel_);
    EXPECT_EQ(f.name, gensym("Arial"));
    EXPECT_EQ(f.size, 12);
    // Name and face agree and the sizes are 12 and 14, so the size alone is marked. Changing the
    // face and name of "b" below makes all three parts differ.
    EXPECT_EQ(f.mixed, kMixedSize);
    object_attr_setlong(box("b"), gensym("fontface"), kFaceBold);
    object_attr_setsym(box("b"), gensym("fontname"), gensym("Courier"));
    f = fontpanel_getselectionfont(panel_);
    EXPECT_EQ(f.mixed, kMixedAll);
    EXPECT_FALSE(f.fixedPitch) << "boxes are no client windows";
}

TEST_F(FontPanel, AChooserReportSetsEveryTargetInOneStepThatOneUndoReverses) {
    // Bold Italic from the chooser: "fontpanelfontface" 3, and the boxes'.
    object_attr_setlong(tessel(), gensym("fontpanelfontface"), kFaceBoldItalic);
    EXPECT_EQ(object_attr_getlong(box("a"), gensym("fontface")), kFaceBoldItalic);
    EXPECT_EQ(object_attr_getlong(box("b"), gensym("fontface")), kFaceBoldItalic);
    // This is a second report after the face, and so a second undo step. It overwrites 12 and 14
    // with 20 in both boxes; one undo must give each box its own old size back, not a shared one,
    // and must leave the face alone.
    object_attr_setfloat(tessel(), gensym("fontpanelfontsize"), 20);
    EXPECT_EQ(size("a"), 20);
    EXPECT_EQ(size("b"), 20);
    t_object *controller = jpatcher_get_controller(patcher_);
    ASSERT_NE(controller, nullptr);
    object_method(controller, gensym("undo"));
    EXPECT_EQ(size("a"), 12);
    EXPECT_EQ(size("b"), 14);
    EXPECT_EQ(object_attr_getlong(box("a"), gensym("fontface")), kFaceBoldItalic) << "the face was a step of its own";
    // A name the chooser reports joins the recent fonts.
    object_attr_setsym(tessel(), gensym("fontpanelfontname"), gensym("DejaVu Sans"));
    EXPECT_EQ(object_attr_getsym(box("a"), gensym("fontname")), gensym("DejaVu Sans"));
    EXPECT_TRUE(dictionary_hasentry(fontpanel_getrecentfonts(), gensym("DejaVu Sans")));
}

TEST_F(FontPanel, ATypedSizeChangesNothingWithinItsToleranceAndSizesShowWithoutTrailingZeros) {
    EXPECT_EQ(FontChooserComponent::sizeText(12), "12");
    EXPECT_EQ(FontChooserComponent::sizeText(10.5), "10.5");
    EXPECT_EQ(FontChooserComponent::sizeText(9.25), "9.25");
    // The checks of sizeText stand above this line because they need no window; everything below
    // works on the chooser's real text field.
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    // The chooser's last report was 12, with no targets to hear it.
    fontpanel_settargets(panel_, 0, nullptr);
    object_attr_setfloat(tessel(), gensym("fontpanelfontsize"), 12);
    targetBoth();
    object_method(panel_, gensym("show"));
    ASSERT_TRUE(fontpanel_isopen());
    // The field is found by its component name among the content's children, and stays null if no
    // child of that name is a text editor.
    juce::TextEditor *field = nullptr;
    for (juce::Component *c : fontChooserWindow()->getContentComponent()->getChildren())
        if (c->getName() == "size") field = dynamic_cast<juce::TextEditor *>(c);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->getText().isEmpty()) << "12 and 14: no size shown";
    // Passing false to setText suppresses the change notification, so nothing happens until the
    // return key's handler is called, as when a user confirms the entry.
    auto type = [&](const char *text) {
        field->setText(text, false);
        if (field->onReturnKey) field->onReturnKey();
    };
    // 12.04 is 0.04 away from 12 and changes nothing, not even "b" at 14. 12.06 is 0.06 away and
    // sets both boxes, so the tolerance lies between those two differences.
    type("12.04");
    EXPECT_EQ(size("a"), 12);
    EXPECT_EQ(size("b"), 14);
    type("12.06");
    // 12.06 has no exact binary form, so the sizes are compared within a small margin.
    EXPECT_NEAR(size("a"), 12.06, 1e-6);
    EXPECT_NEAR(size("b"), 12.06, 1e-6);
    EXPECT_EQ(field->getText(), "12.06") << "shared now";
    // The entry is refused and the last accepted size, 12.06, stays in place.
    type("0");
    EXPECT_NEAR(size("a"), 12.06, 1e-6) << "a size must be above 0";
}

TEST(FontPanelLists, ANameIsAddedOnceAndTheListsAreWrittenToTheirFiles) {
    fontpanel_addrecentfont(gensym("Liberation Serif"));
    fontpanel_addrecentfont(gensym("Liberation Serif"));
    fontpanel_addrecentfont(gensym(""));
    t_dictionary *recent = fontpanel_getrecentfonts();
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    // The keys come back as an array that must be given back with dictionary_freekeys and the same
    // count. Comparing pointers is enough to find the name, since gensym returns one symbol for
    // each text.
    ASSERT_EQ(dictionary_getkeys(recent, &n, &keys), KERNEL_ERR_NONE);
    int seen = 0;
    for (t_atom_long i = 0; i < n; ++i) seen += keys[i] == gensym("Liberation Serif") ? 1 : 0;
    dictionary_freekeys(recent, n, keys);
    EXPECT_EQ(seen, 1);
    // "favoritefont" of the global object reaches the panel's favourites.
    t_atom a;
    atom_setsym(&a, gensym("DejaVu Serif"));
    object_method_typed(tessel(), gensym("favoritefont"), 1, &a, nullptr);
    EXPECT_TRUE(dictionary_hasentry(fontpanel_getfavoritefonts(), gensym("DejaVu Serif")));
    // The lists are held in memory until this call, so it must come before the files are read back
    // from the preferences folder.
    fontpanel_savefontlists();
    t_pathid folder = 0;
    ASSERT_EQ(preferences_path(nullptr, 0, &folder), KERNEL_ERR_NONE);
    for (const char *file : {"recentfonts.tesselfonts", "favoritefonts.tesselfonts"}) {
        t_dictionary *d = nullptr;
        ASSERT_EQ(dictionary_read(file, folder, &d), KERNEL_ERR_NONE) << file;
        // The file's first letter chooses the font to look for: 'r' for the recent list, otherwise
        // the favourite added through the global object.
        EXPECT_TRUE(dictionary_hasentry(d, gensym(file[0] == 'r' ? "Liberation Serif" : "DejaVu Serif"))) << file;
        // Each dictionary read from a file belongs to the test and is freed before the next turn
        // reuses the pointer.
        object_free(d);
    }
}

} // namespace font_panel_test
