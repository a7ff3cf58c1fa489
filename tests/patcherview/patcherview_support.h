// What the patcher window tests share: a display check, the message loop
// run for a while, patchers made from JSON text and shown in real windows,
// and a box class of the tests' own that records every mouse call it gets
// together with the user gesture and the event context open at that time.
#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "graphics/gui_support.h"
#include "support/snapshot.h"
#include "tessel/graphics/geometry.h"
#include "tessel/kernel/types.h"

namespace tessel::patcherview {
class BoxComponent;
class PatcherComponent;
}

namespace tessel::test {

// One call a test pad received.
struct PadCall {
    std::string selector;
    t_pt point;
    long modifiers;
    int32_t gestureKind;    // the open user gesture's kind, 0 without one
    int32_t contextKind;    // the current event context's kind, -1 without one
    int32_t contextVariant; // and its variant
    t_object *contextObject;
};

std::vector<PadCall> &padCalls();
// Registers "pvtest_pad" (a box of the tests' own) once. While armed, its
// "boxcontextmenu" answers 1; its "wantsunlockedinteraction" answers as set.
// Its "key" and "keyup" record the key code as the point's x and the
// character as its y, and answer 1.
void registerPadClass();
void armPadContextMenu(bool on);
void setPadWantsUnlockedInteraction(bool on);
// While on, the pad's "testdragoverfeedback" answers 1 for any box.
void setPadReactsToDragover(bool on);
// How often any pad has painted itself.
int padPaintCount();

// Whether windows can be made here.
bool displayAvailable();

// A patcher made from a patcher dictionary's JSON text, or null.
t_object *patcherFromJson(const std::string &json);
// A patcher made from a patcher dictionary (as a patcher saves itself).
t_object *patcherFromDictionary(t_dictionary *d);
// The JSON of a patcher of the boxes and cords given (texts of box and
// cord dictionaries) at the rectangle, locked or not.
std::string patcherJson(const std::vector<std::string> &boxes, const std::vector<std::string> &cords,
                        bool locked = true, const char *rect = "[ 100.0, 100.0, 400.0, 300.0 ]");
std::string padBoxJson(const char *id, double x, double y, double w, double h, const char *extra = "");
// An object box of the text, 60 by 22 at the point.
std::string newobjBoxJson(const char *id, const char *text, double x, double y, int inlets, int outlets);

// The values of a numeric attribute (empty when it cannot be read).
std::vector<double> numbersOf(t_object *object, const char *attribute);

// The first view of a patcher, its canvas and the component of a box.
t_object *firstView(t_object *patcher);
patcherview::PatcherComponent *canvasOf(t_object *patcher);
patcherview::BoxComponent *boxComponentOf(t_object *patcher, const char *id);
t_object *boxOf(t_object *patcher, const char *id);

// A press and release of the button given (the toolkit's modifier flags)
// at the screen point, posted to the peer of the component's window as the
// system's events would arrive.
void clickAt(juce::Component &inWindow, juce::Point<int> screen, juce::ModifierKeys buttonAndKeys);

// Runs the message loop until no component slides any more (at most a few
// seconds), then once more so that the end of the slides is heard.
void settleAnimations();

// While it runs, closes any popup menu that opens (a menu opened by a
// click would otherwise hold the test in its modal loop) and notes that one
// did.
struct MenuWatch : juce::Timer {
    bool opened = false;
    void timerCallback() override;
};

// A press held at the screen point, and its release, for gestures that
// depend on how long the button is held.
void pressAt(juce::Component &inWindow, juce::Point<int> screen, juce::ModifierKeys buttonAndKeys);
void releaseAt(juce::Component &inWindow, juce::Point<int> screen);

// A press at one screen point, a drag in even steps and a release at the
// other, with the button and keys given.
void dragAt(juce::Component &inWindow, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys buttonAndKeys,
            int steps = 5);
// The pointer moved to the screen point with no button held.
void moveAt(juce::Component &inWindow, juce::Point<int> screen);
// A press, moves with the button held and a release, each posted when the
// test asks for it, so that the test can look in between.
class MouseGesture {
public:
    MouseGesture(juce::Component &inWindow, juce::ModifierKeys buttonAndKeys);
    void press(juce::Point<int> screen);
    void moveTo(juce::Point<int> screen);
    void release(juce::Point<int> screen);
    // The button and keys held from the next event on.
    void hold(juce::ModifierKeys buttonAndKeys) { buttons_ = buttonAndKeys; }

private:
    void post(juce::Point<int> screen, juce::ModifierKeys mods);
    juce::Component &window_;
    juce::ModifierKeys buttons_;
    juce::int64 clock_;
};

// Two quick left clicks at the screen point.
void doubleClickAt(juce::Component &inWindow, juce::Point<int> screen);

// A key as the system delivers it to the window's peer (which hands it to
// the focused component): the press and the release; then the message loop
// runs a little. Text is typed one character at a time.
void pressKey(juce::Component &inWindow, const juce::KeyPress &key);
void typeText(juce::Component &inWindow, const std::string &text);
// A new object box typed in by hand: a double click at the screen point of
// the canvas, the text and Return. The box that stands there afterwards
// with an object (typing makes the object, and with it a new box), or null.
t_object *typeNewObjectBox(patcherview::PatcherComponent &canvas, juce::Point<int> screen, const std::string &text);
// The patcher's "boxes" or "lines" as the JSON text it saves them in.
std::string savedPart(t_object *patcher, const char *key);

// The left button, as the toolkit's modifier flags of a press.
inline const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

// Frees the patchers the test made when it ends.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    t_object *make(const std::string &json);
    std::vector<t_object *> made_;
};

} // namespace tessel::test
