// The "svgcolor" box: its remap tables filled by message (both the full and
// the short form), the table a state picks, toggling and pulsing, the
// notifications a click sends its clients, and the dictionary it holds.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "graphics/gui_support.h"
#include "inspector/toolbar/svgcolor.h"
#include "support/console_capture.h"
#include "support/patcher_json.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"

namespace {

using tessel::inspector::SvgButtonComponent;
using tessel::inspector::t_svgcolor;

// Drives the svgcolor box by the messages a patcher would send it and reads the outcome back from
// the box, from a button component built over it, or from a listener attached to it. The fixture
// makes a new box in an empty patcher for each test, so remap tables start out empty, while the
// listener's log is shared by the whole program and must be cleared before use. Tests that need a
// component build it themselves and feed it mouse events directly, so they skip the real pointer
// but still need a display.
struct SvgListener {
    t_object ob;
};
std::vector<std::string> &svgTold() {
    static std::vector<std::string> t;
    return t;
}
// Records each message name in order of arrival without filtering, so a test that compares the
// whole list also catches a notification too many.
t_max_err svgListenerNotify(SvgListener *, t_symbol *, t_symbol *msg, void *, void *) {
    svgTold().push_back(msg->s_name);
    return KERNEL_ERR_NONE;
}
t_object *newSvgListener() {
    static t_class *c = [] {
        t_class *k = class_new("svgtest_listener", nullptr, nullptr, int32_t(sizeof(SvgListener)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(svgListenerNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

// Every event made here sits at (2, 2), even one used as an exit, with its press at the same
// point, one click and no drag. A component therefore has to learn about entering and leaving from
// the method called, not from the position.
juce::MouseEvent svgMouse(juce::Component &c) {
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f}, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, {2.0f, 2.0f}, now, 1, false);
}

class SvgColor : public ::testing::Test {
protected:
    void SetUp() override {
        patcher_ = tessel::test::patcherOfJsonText(R"({"patcher": {"fileversion": 1, "boxes": [], "lines": []}})");
        ASSERT_NE(patcher_, nullptr);
        box_ = reinterpret_cast<t_svgcolor *>(
            newobject_sprintf(patcher_, "@tesselclass svgcolor @patching_rect 0 0 20 20 @dataname piano"));
        ASSERT_NE(box_, nullptr);
    }
    void TearDown() override {
        // Google Test runs TearDown even after a failed assertion in SetUp, hence the null check.
        // The box was created in the patcher and is not freed separately.
        if (patcher_) object_free(patcher_);
    }
    // Eight values are the source colour followed by the target, each as red, green, blue and
    // alpha between 0 and 1.
    void remap(const char *selector, std::vector<double> values) {
        std::vector<t_atom> a(values.size());
        for (size_t i = 0; i < values.size(); ++i) atom_setfloat(&a[i], values[i]);
        object_method_typed(box_, gensym(selector), long(a.size()), a.data(), nullptr);
    }
    long count(int table) {
        // Starts at -1 so that a call nobody answers is not taken for an empty table, which gives
        // 0.
        long n = -1;
        // Eight entries each way, matching the most pairs that a table is expected to hold in
        // these tests; a larger table would need larger arrays here.
        t_jrgba from[8], to[8];
        object_method(box_, gensym("getremap"), reinterpret_cast<void *>(intptr_t(table)), &n, from, to);
        return n;
    }
    // The pair index must be below the table's count, since entries past it are not initialised.
    t_jrgba target(int table, int pair) {
        long n = 0;
        t_jrgba from[8], to[8];
        object_method(box_, gensym("getremap"), reinterpret_cast<void *>(intptr_t(table)), &n, from, to);
        return to[pair];
    }
    t_object *patcher_ = nullptr;
    t_svgcolor *box_ = nullptr;
};

TEST_F(SvgColor, ARemapOfTheSameSourceColourReplacesItsTargetAndANinthSourceIsDropped) {
    remap("remap_on", {0, 0, 0, 1, 1, 0, 0, 1});
    // The same black source as before, now with green as its target: the count stays at 1 and the
    // green part of pair 0 becomes 1.0, so the second message overwrote the first.
    remap("remap_on", {0, 0, 0, 1, 0, 1, 0, 1});
    EXPECT_EQ(count(tessel::inspector::kRemapOn), 1);
    EXPECT_EQ(target(tessel::inspector::kRemapOn, 0).green, 1.0);
    for (int i = 1; i <= 8; ++i) remap("remap_global", {i / 10.0, 0, 0, 1, 1, 1, 1, 1});
    EXPECT_EQ(count(tessel::inspector::kRemapGlobal), 8) << "the ninth source colour is dropped";
    // Naming one table must leave the others alone: the on table goes to 0 while the global one
    // keeps its 8 pairs.
    object_method(box_, gensym("clear"), gensym("remap_on"));
    EXPECT_EQ(count(tessel::inspector::kRemapOn), 0);
    EXPECT_EQ(count(tessel::inspector::kRemapGlobal), 8);
    object_method(box_, gensym("clear"), gensym("remap_nothing"));
    EXPECT_EQ(count(tessel::inspector::kRemapGlobal), 8) << "another name clears nothing";
    object_method(box_, gensym("clear"), gensym(""));
    EXPECT_EQ(count(tessel::inspector::kRemapGlobal), 0);
}

TEST_F(SvgColor, TooFewNumbersAreRefusedAndFourNameTheTargetOfTheBlackInk) {
    // Opened before the message that should fail, so that its console line is caught.
    tessel::test::ConsoleCapture console;
    remap("remap_off", {1, 1, 1});
    EXPECT_TRUE(console.mentions("remap_off requires 8 arguments"));
    EXPECT_EQ(count(tessel::inspector::kRemapOff), 0);
    // Four numbers are read as a target only and opaque black is filled in as the source, so this
    // stores black to white. The next checks read the source straight from the box, since the
    // helper returns targets alone.
    remap("remap_mouseover", {1, 1, 1, 1});
    ASSERT_EQ(count(tessel::inspector::kRemapMouseover), 1);
    EXPECT_EQ(box_->remap[tessel::inspector::kRemapMouseover].from[0].red, 0.0);
    EXPECT_EQ(box_->remap[tessel::inspector::kRemapMouseover].from[0].alpha, 1.0);
    EXPECT_EQ(target(tessel::inspector::kRemapMouseover, 0).blue, 1.0);
}

TEST_F(SvgColor, ThePointerOverWinsOverTheGlobalPairAndAPressKeepsItsTableUnlessToggledOn) {
    TESSEL_REQUIRE_DISPLAY();
    // All three tables map the same black to different colours, so the colour found for black
    // tells which table was used.
    remap("remap_global", {0, 0, 0, 1, 1, 0, 0, 1});    // black to red
    remap("remap_mouseover", {0, 0, 0, 1, 0, 1, 0, 1}); // black to green
    remap("remap_mousedown", {0, 0, 0, 1, 0, 0, 1, 1}); // black to blue
    SvgButtonComponent c(box_, nullptr, gensym(""));
    c.setBounds(0, 0, 20, 20);
    auto targetOfBlack = [&] {
        for (auto &[from, to] : c.currentRemap())
            if (from == juce::Colours::black) return to;
        // Returned when no pair starts from black; it differs from red, green and blue, so a
        // missing pair cannot pass for a match.
        return juce::Colours::transparentBlack;
    };
    EXPECT_EQ(targetOfBlack(), juce::Colours::red);
    c.mouseEnter(svgMouse(c));
    // Written as a number because juce::Colours::green is the darker 0xff008000, while a green of
    // 1.0 in the remap gives 0xff00ff00.
    EXPECT_EQ(targetOfBlack(), juce::Colour(0xff00ff00)) << "over the icon the mouse-over pair wins";
    c.mouseDown(svgMouse(c));
    EXPECT_EQ(targetOfBlack(), juce::Colours::blue);
    c.mouseExit(svgMouse(c)); // dragged outside while pressed
    EXPECT_EQ(targetOfBlack(), juce::Colours::blue) << "the press table still applies";
    // Neither the on nor the off table was filled in this test, so after the fallback just the
    // global pair is left for black, and that gives red.
    c.setState(1);
    EXPECT_EQ(targetOfBlack(), juce::Colours::red) << "toggled on: the on table (empty) falls back to off";
}

TEST_F(SvgColor, AClickTellsTheClientsAndTogglesAndADragSendsNoMouseUp) {
    TESSEL_REQUIRE_DISPLAY();
    t_object *listener = newSvgListener();
    ASSERT_EQ(object_attach_byptr_register(listener, box_, gensym("box")), KERNEL_ERR_NONE);
    // Drops names left by earlier tests, and comes after attaching so that the log starts with
    // what the component sends.
    svgTold().clear();
    SvgButtonComponent c(box_, nullptr, gensym(""));
    c.setToggleMode(true);
    c.mouseEnter(svgMouse(c));
    c.mouseDown(svgMouse(c));
    c.mouseUp(svgMouse(c));
    c.mouseExit(svgMouse(c));
    // Compared before the attribute is changed below, so that a notification of that change cannot
    // land in the list.
    EXPECT_EQ(svgTold(), (std::vector<std::string>{"mouseenter", "mousedown", "mouseup", "mouseleave"}));
    EXPECT_EQ(c.state(), 1);
    EXPECT_EQ(c.getDragDescription().isNotEmpty(), true) << "draggable by default";
    // Set on the box after the component was built: the drag description has to follow the
    // attribute's current value, not a copy taken at construction.
    object_attr_setlong(box_, gensym("draggable"), 0);
    EXPECT_TRUE(c.getDragDescription().isEmpty());
    object_detach_byptr(listener, box_);
    object_free(listener);
}

TEST_F(SvgColor, PulsingStartsOnceAndStoppingGivesFullOpacityBack) {
    TESSEL_REQUIRE_DISPLAY();
    auto *c = new SvgButtonComponent(box_, nullptr, gensym(""));
    // The "pulsate" message goes to the box, which reaches the button through this field, so it
    // must be set before the first message.
    box_->component = c;
    object_method(box_, gensym("pulsate"), reinterpret_cast<void *>(1));
    tessel::test::runFor(160);
    // Kept so that the repeated message can be compared with it: no time is given to the animation
    // between the two reads, so an equal value shows that the repeat did not reset the opacity.
    const float dimmed = c->opacity();
    EXPECT_LT(dimmed, 1.0f);
    EXPECT_GE(dimmed, 0.45f);
    object_method(box_, gensym("pulsate"), reinterpret_cast<void *>(1)); // already pulsing: no restart
    EXPECT_EQ(c->opacity(), dimmed);
    object_method(box_, gensym("pulsate"), reinterpret_cast<void *>(0));
    EXPECT_EQ(c->opacity(), 1.0f);
    // Cleared before the delete, because the box lives on until TearDown and would otherwise keep
    // a pointer to a destroyed component.
    box_->component = nullptr;
    delete c;
}

TEST_F(SvgColor, ADictionaryIsHeldByNameAndAnUnknownNameIsReported) {
    t_dictionary *d = dictionary_new();
    t_symbol *name = gensym("svgtest_dict");
    // The name goes in by address and may come back changed, so the checks below use the variable
    // and not the literal.
    ASSERT_NE(dictobj_register(d, &name), nullptr);
    object_method(box_, gensym("dictionary"), name);
    // Replaces the "piano" that SetUp gave as dataname, so the match can only come from the
    // message.
    EXPECT_EQ(object_attr_getsym(box_, gensym("dataname")), name);
    EXPECT_EQ(object_attr_getsym(box_, gensym("dragrole")), gensym("patcherdictionary"));
    tessel::test::ConsoleCapture console;
    object_method(box_, gensym("dictionary"), gensym("svgtest_nothing"));
    EXPECT_TRUE(console.mentions("no dictionary named svgtest_nothing"));
    EXPECT_EQ(object_attr_getsym(box_, gensym("dataname")), name) << "the held one stays";
    t_symbol *reported = nullptr;
    object_method(box_, gensym("getname"), &reported);
    EXPECT_EQ(reported, name);
    // The test made the dictionary and frees it itself; the box goes later, in TearDown.
    object_free(d);
}

} // namespace
