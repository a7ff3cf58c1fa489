// The drawing test box in a shown patcher: a chosen drawing is painted, an
// index out of range keeps it, and a gradient pattern appears only once it
// has two colour stops.
#include <gtest/gtest.h>

#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

class JgraphicsTester : public tessel::test::WindowTest {
protected:
    t_object *shown() {
        const std::string tester = "{\"id\": \"draw\", \"tesselclass\": \"jgraphics_tester\", \"patching_rect\": "
                                   "[100.0, 100.0, 100.0, 100.0]}";
        t_object *p = make(tessel::test::patcherJson({tester}, {}, true));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(80);
        return p;
    }
    juce::Colour pixelAt(t_object *p, double x, double y) {
        tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
        const juce::Image image = canvas->createComponentSnapshot(canvas->getLocalBounds(), true, 1.0f);
        const juce::Point<int> at = canvas->zoom().canvasToComponent(*canvas, x, y);
        return image.getPixelAt(at.x, at.y);
    }
    void send(t_object *p, const char *selector, std::vector<double> values = {}, const char *word = nullptr) {
        std::vector<t_atom> av;
        if (word) {
            t_atom a;
            atom_setsym(&a, gensym(word));
            av.push_back(a);
        }
        for (double v : values) {
            t_atom a;
            atom_setfloat(&a, v);
            av.push_back(a);
        }
        object_method_typed(tessel::test::boxOf(p, "draw"), gensym(selector), int64_t(av.size()), av.data(), nullptr);
        redrawPass();
    }
    // The patcher's redraw pass, which the application's pump runs, then
    // the paint it asks for.
    static void redrawPass() {
        sysqelem_service();
        tessel::test::runFor(80);
    }
};

TEST_F(JgraphicsTester, PaintsTheChosenDrawingAndKeepsItForAnIndexOutOfRange) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    const juce::Colour background = pixelAt(p, 150, 125);
    t_atom zero;
    atom_setlong(&zero, 0);
    object_method_typed(tessel::test::boxOf(p, "draw"), gensym("int"), 1, &zero, nullptr);
    redrawPass();
    // The unit square's rectangle from -0.5 to 0.5: its right edge runs
    // down the middle of the box.
    EXPECT_EQ(pixelAt(p, 150, 125), juce::Colours::black);
    EXPECT_EQ(pixelAt(p, 175, 175), background) << "outside the stroke";
    t_atom thirty;
    atom_setlong(&thirty, 30);
    object_method_typed(tessel::test::boxOf(p, "draw"), gensym("int"), 1, &thirty, nullptr);
    redrawPass();
    EXPECT_EQ(pixelAt(p, 150, 125), juce::Colours::black) << "30 is no drawing: the last one stays";
}

TEST_F(JgraphicsTester, AGradientNeedsTwoColourStops) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    const juce::Colour background = pixelAt(p, 105, 150);
    send(p, "setpattern", {0, 0, 100, 0}, "linear");
    send(p, "addcolorstop", {0, 1, 0, 0, 1});
    EXPECT_EQ(pixelAt(p, 105, 150), background) << "one stop makes no gradient";
    send(p, "addcolorstop", {1, 0, 0, 1, 1});
    const juce::Colour left = pixelAt(p, 102, 150), right = pixelAt(p, 197, 150);
    EXPECT_GT(left.getRed(), 220);
    EXPECT_LT(left.getBlue(), 35);
    EXPECT_GT(right.getBlue(), 220);
    EXPECT_LT(right.getRed(), 35);
}

} // namespace
