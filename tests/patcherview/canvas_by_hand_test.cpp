// A patch built by hand on an empty canvas, with real mouse and key events
// posted to the window's peer: two object boxes typed in, a cord dragged
// from one to the other, a box moved and another widened, the view zoomed
// and a box moved again at that zoom, the pair copied, pasted and the
// copies deleted. The patcher is then saved, read back from its file and
// compared with what was built, box by box and cord by cord.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "support/json_text.h"
#include "support/temp_folder.h"
#include "tessel/box/jbox.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcher/save.h"

namespace {

using tessel::patcherview::BoxComponent;
using tessel::patcherview::PatcherComponent;

const juce::ModifierKeys kByHandLeft(juce::ModifierKeys::leftButtonModifier);

class CanvasByHand : public tessel::test::WindowTest {
protected:
    juce::Point<int> screen(double x, double y) {
        return canvas_->world().localPointToGlobal(canvas_->zoom().canvasToReference(x, y));
    }
    // A new object box typed in at the canvas point.
    t_object *typeBox(double x, double y, const std::string &text) {
        return tessel::test::typeNewObjectBox(*canvas_, screen(x, y), text);
    }
    void key(const juce::KeyPress &k) { tessel::test::pressKey(*canvas_, k); }
    t_rect rectOf(t_object *box) {
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        return r;
    }
    int boxCount() {
        int n = 0;
        for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b)) ++n;
        return n;
    }
    static std::string partsOf(t_object *p, const char *key) { return tessel::test::savedPart(p, key); }

    t_object *patcher_ = nullptr;
    PatcherComponent *canvas_ = nullptr;
};

TEST_F(CanvasByHand, APatchBuiltWithMouseAndKeysSavesAndReadsBackUnchanged) {
    patcher_ = make(tessel::test::patcherJson({}, {}, false, "[ 100.0, 100.0, 500.0, 400.0 ]"));
    ASSERT_NE(patcher_, nullptr);
    object_method(patcher_, gensym("vis"));
    tessel::test::runFor(30);
    canvas_ = tessel::test::canvasOf(patcher_);
    ASSERT_NE(canvas_, nullptr);
    t_object *view = tessel::test::firstView(patcher_);
    auto history = [&] { return tessel::editing::undoSteps(jpatcher_get_controller(patcher_)); };

    // Make two boxes.
    t_object *a = typeBox(40, 40, "t b i");
    ASSERT_NE(a, nullptr) << "the first box was typed";
    EXPECT_EQ(object_classname(jbox_get_object(a)), gensym("trigger"));
    EXPECT_LT(rectOf(a).width, 100) << "as wide as its text once typed, not as the window";
    t_object *b = typeBox(40, 160, "t b");
    ASSERT_NE(b, nullptr) << "the second box was typed";
    tessel::test::saveSnapshot(*canvas_, "typed");

    // Connect the first outlet of the first to the inlet of the second.
    const t_rect ra = rectOf(a), rb = rectOf(b);
    const size_t beforeCord = history().size();
    tessel::test::dragAt(*canvas_, screen(ra.x + 4, ra.y + ra.height - 2), screen(rb.x + 6, rb.y + 2), kByHandLeft);
    ASSERT_NE(jpatcher_findline(patcher_, a, 0, b, 0), nullptr) << "a cord from outlet 0 to inlet 0";
    EXPECT_EQ(history().size(), beforeCord + 1);
    tessel::test::saveSnapshot(*canvas_, "connected");

    // Move the second box by its body.
    tessel::test::dragAt(*canvas_, screen(rb.x + rb.width / 2, rb.y + rb.height / 2),
                         screen(rb.x + rb.width / 2 + 60, rb.y + rb.height / 2 + 20), kByHandLeft);
    EXPECT_EQ(rectOf(b).x, rb.x + 60);
    EXPECT_EQ(rectOf(b).y, rb.y + 20);

    // Widen the first box by the grow handle at its right edge.
    tessel::test::clickAt(*canvas_, screen(ra.x + ra.width / 2, ra.y + ra.height / 2), kByHandLeft);
    ASSERT_EQ(canvas_->boxSelection.getNumSelected(), 1);
    const t_rect before = rectOf(a);
    tessel::test::dragAt(*canvas_, screen(before.x + before.width - 1, before.y + 1),
                         screen(before.x + before.width + 29, before.y + 1), kByHandLeft);
    EXPECT_EQ(rectOf(a).width, before.width + 30) << "widened by the handle";
    EXPECT_EQ(rectOf(a).x, before.x);

    // Zoom in about the second box and move it again: the pointer's travel
    // counts in canvas units.
    {
        const t_rect r = rectOf(b);
        tessel::test::clickAt(*canvas_, screen(r.x + r.width / 2, r.y + r.height / 2), kByHandLeft);
    }
    object_attr_setfloat(view, gensym("zoomfactor"), 2.0);
    tessel::test::runFor(30);
    const t_rect rb2 = rectOf(b);
    tessel::test::dragAt(*canvas_, screen(rb2.x + rb2.width / 2, rb2.y + rb2.height / 2),
                         screen(rb2.x + rb2.width / 2 + 10, rb2.y + rb2.height / 2), kByHandLeft);
    EXPECT_EQ(rectOf(b).x, rb2.x + 10) << "20 pixels at zoom 2 are 10 units";
    tessel::test::clickAt(*canvas_, screen(rb2.x + rb2.width + 40, rb2.y), kByHandLeft); // lets go of the box
    object_attr_setfloat(view, gensym("zoomfactor"), 1.0);
    tessel::test::runFor(30);
    tessel::test::saveSnapshot(*canvas_, "arranged");

    // Copy both, paste, and delete the copies with the Delete key.
    tessel::test::dragAt(*canvas_, screen(5, 5), screen(300, 250), kByHandLeft);
    ASSERT_EQ(canvas_->boxSelection.getNumSelected(), 2) << "the band takes both boxes";
    t_atom rv;
    object_method_typed(view, gensym("copy"), 0, nullptr, &rv);
    object_method_typed(view, gensym("paste"), 0, nullptr, &rv);
    EXPECT_EQ(boxCount(), 4);
    EXPECT_EQ(canvas_->boxSelection.getNumSelected(), 2) << "the copies are selected";
    key(juce::KeyPress(juce::KeyPress::backspaceKey));
    EXPECT_EQ(boxCount(), 2) << "the copies are gone";
    EXPECT_NE(jpatcher_findline(patcher_, a, 0, b, 0), nullptr) << "the original cord stays";
    tessel::test::saveSnapshot(*canvas_, "built");

    // Save, read the file back, and compare.
    tessel::test::TempFolder folder("canvas-by-hand");
    ASSERT_TRUE(folder.made());
    const std::string file = folder.file("by_hand.tesselpat");
    { std::ofstream(file) << "{}"; }
    t_pathid path = 0;
    char name[512] = "";
    ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0);
    ASSERT_EQ(jpatcher_saveto(patcher_, name, path, nullptr, 0), KERNEL_ERR_NONE);
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    t_object *reopened = tessel::test::patcherFromJson(text.str());
    ASSERT_NE(reopened, nullptr) << "the saved file reads back";
    made_.push_back(reopened);
    EXPECT_EQ(partsOf(reopened, "boxes"), partsOf(patcher_, "boxes"));
    EXPECT_EQ(partsOf(reopened, "lines"), partsOf(patcher_, "lines"));
    EXPECT_NE(partsOf(reopened, "lines").find("\"source\""), std::string::npos) << "the cord is in the file";
}

} // namespace
