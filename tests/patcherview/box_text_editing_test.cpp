// A box's text while it is typed: the editor shows it in the family and at
// the place the box paints it, so no line loses its descenders ("gyp" keeps
// its tails).
#include <gtest/gtest.h>

#include <utility>

#include "graphics/font.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/textfield_component.h"
#include "patcherview_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

class BoxTextEditing : public tessel::test::WindowTest {
protected:
    // The first and last canvas rows within the box's rectangle that hold
    // a dark pixel (the text).
    std::pair<int, int> textRows(tessel::patcherview::PatcherComponent *canvas, double x, double y, double w, double h) {
        const juce::Image image = canvas->createComponentSnapshot(canvas->getLocalBounds(), true, 1.0f);
        int first = -1, last = -1;
        for (int row = 0; row < int(h); ++row)
            for (int col = 0; col < int(w); ++col) {
                const juce::Point<int> at = canvas->zoom().canvasToComponent(*canvas, x + col, y + row);
                if (image.getPixelAt(at.x, at.y).getBrightness() < 0.35f) {
                    if (first < 0) first = row;
                    last = row;
                }
            }
        return {first, last};
    }
};

TEST_F(BoxTextEditing, TheEditorShowsTheTextWhereTheBoxPaintsIt) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *p = make(tessel::test::patcherJson({tessel::test::newobjBoxJson("n", "gyp", 40, 40, 1, 1)}, {}, false));
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::runFor(60);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    // Right of the caret and the inlet and outlet marks.
    const double x = 44, y = 41, w = 40, h = 20;
    const std::pair<int, int> painted = textRows(canvas, x, y, w, h);
    ASSERT_GE(painted.first, 0);
    t_object *view = tessel::test::firstView(p), *box = tessel::test::boxOf(p, "n");
    ASSERT_NE(object_method(view, gensym("begineditbox"), box), nullptr);
    tessel::test::runFor(60);
    tessel::patcherview::TextfieldComponent *field = canvas->editingBox()->textfieldComponent();
    ASSERT_TRUE(field && field->editor());
    EXPECT_EQ(field->editor()->getFont().getTypefaceName(), tessel::graphics::installedFamily("Arial"));
    field->editor()->setHighlightedRegion({}); // a selection's fill would count as text
    field->editor()->setCaretVisible(false);
    tessel::test::runFor(30);
    const std::pair<int, int> edited = textRows(canvas, x, y, w, h);
    EXPECT_NEAR(edited.first, painted.first, 1) << "the tops of the letters";
    EXPECT_NEAR(edited.second, painted.second, 1) << "the tails of g, y and p";
}

} // namespace
