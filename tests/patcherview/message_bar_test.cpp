// The patcher window's message bar: a patcher's pending messages shown one
// at a time above the canvas, "Don't show again", dismissing, and the
// hyperlink button that may talk to the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcherview/patcher_component.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcherview_record.h"
#include "patcherview_support.h"
#include "tessel/app/simpleprefs.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcher/transactions.h"
#include "uikit/message_bar_component.h"

namespace {

using tessel::patcherview::PatcherFrameComponent;

// Stands in for the application object: records the messages it gets.
struct Recorder {
    // The object header comes first, so the pointer object_alloc returns can be used both as a
    // t_object and as a Recorder.
    t_object ob;
};
// Filled by the first makeRecorder call and reused by later ones, so the class is registered once
// for the whole run.
t_class *recorderClass = nullptr;
// Shared by the recorder's handler and the link test, which empties it before each click so that
// an entry belongs to the case under test.
std::vector<std::string> received;

// Keeps the selector and the number of arguments, not their values: "tessel:paths" arrives as
// "paths 0", and the same message with two arguments would read "paths 2".
void *recorderAnything(Recorder *, t_symbol *s, t_atom_long ac, t_atom *) {
    received.push_back(std::string(s->s_name) + " " + std::to_string(ac));
    return nullptr;
}

t_object *makeRecorder() {
    if (!recorderClass) {
        t_class *c = class_new("pvtest_apprecorder", nullptr, nullptr, int32_t(sizeof(Recorder)), nullptr, 0);
        // The "anything" method takes whatever message the class has no method for. A message that
        // should have been held back would therefore be recorded too, which is what gives an empty
        // `received` its meaning.
        class_addmethod(c, reinterpret_cast<method>(recorderAnything), "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), c);
        recorderClass = c;
    }
    return static_cast<t_object *>(object_alloc(recorderClass));
}

class MessageBar : public tessel::test::WindowTest {
protected:
    // Opens a window on a patcher with the single box "pad" and lets the message loop run before
    // looking for the view. frame_ becomes null if there is no view or its frame is of another
    // type, so the tests check it apart from the returned patcher.
    t_object *show() {
        t_object *p = make(tessel::test::patcherJson({tessel::test::padBoxJson("pad", 40, 40, 40, 40)}, {}, false));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(40);
        auto *v = tessel::patcherview::asView(tessel::test::firstView(p));
        frame_ = v ? dynamic_cast<PatcherFrameComponent *>(v->frame) : nullptr;
        return p;
    }
    // A click on the bar as the system delivers it: at the close button
    // (the square at its right end), or on the message.
    void clickClose(tessel::uikit::MessageBarComponent &bar) {
        // The bar slides, so its screen bounds are read only after the animations have ended; a
        // point worked out during the slide could miss the button.
        tessel::test::settleAnimations();
        const juce::Rectangle<int> r = bar.getScreenBounds();
        // The button is as wide as the bar is high, so half the height in from the right edge is
        // its centre. A bar 24 high that ends at x = 500 would be clicked at x = 488.
        tessel::test::clickAt(bar, {r.getRight() - r.getHeight() / 2, r.getCentreY()}, juce::ModifierKeys::leftButtonModifier);
        tessel::test::runFor(20);
    }
    void clickMessage(tessel::uikit::MessageBarComponent &bar) {
        tessel::test::settleAnimations();
        const juce::Rectangle<int> r = bar.getScreenBounds();
        tessel::test::clickAt(bar, {r.getX() + 20, r.getCentreY()}, juce::ModifierKeys::leftButtonModifier);
        tessel::test::runFor(20);
    }
    PatcherFrameComponent *frame_ = nullptr;
};

TEST_F(MessageBar, PendingMessagesShowOneAtATimeAndGoWhenDismissed) {
    t_object *p = show();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    t_object *pad = tessel::test::boxOf(p, "pad");
    // Both messages are posted before the loop runs again. The first is the one on show, and the
    // second has to wait until the first is closed.
    jpatcher_postobtrusiveerror(p, pad, "first trouble", nullptr, 0, "More", "https://example.invalid/", nullptr);
    jpatcher_postobtrusiveerror(p, pad, "second trouble", nullptr, 0, nullptr, nullptr, nullptr);
    tessel::test::runFor(20);
    tessel::uikit::MessageBarComponent &bar = frame_->messageBar();
    EXPECT_EQ(bar.message(), "first trouble");
    EXPECT_EQ(bar.title(), "pvtest_pad") << "the class of the reporting object";
    EXPECT_EQ(bar.linkText(), "More");
    EXPECT_TRUE(frame_->bar(2).counts());
    // The canvas starts below the bar. The last check of this test expects it back at 0 once no
    // message is left.
    EXPECT_EQ(canvas->getY(), tessel::uikit::MessageBarComponent::kHeight);
    tessel::test::runFor(300);
    tessel::test::saveSnapshot(*frame_->getTopLevelComponent(), "message bar");

    clickClose(bar);
    EXPECT_EQ(bar.message(), "second trouble") << "the next one follows";
    // The second message came with neither link text nor address, so the "More" button of the
    // first must be gone and not merely hidden behind new text.
    EXPECT_EQ(bar.linkButton(), nullptr);
    clickClose(bar);
    EXPECT_FALSE(frame_->bar(2).counts()) << "nothing more to show";
    EXPECT_EQ(canvas->getY(), 0);
}

TEST_F(MessageBar, AMessageDismissedForGoodIsNeverShownAgain) {
    t_object *p = show();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    t_dictionary *prefs = simpleprefs_dictionary();
    ASSERT_NE(prefs, nullptr);
    t_symbol *id = gensym("pvtest_dontshow");
    // An entry left in the preferences by an earlier run would suppress the very first message, so
    // it is removed before anything is posted.
    dictionary_deleteentry(prefs, id);
    t_object *pad = tessel::test::boxOf(p, "pad");
    jpatcher_postobtrusiveerror(p, pad, "nagging", nullptr, 0, nullptr, nullptr, id);
    tessel::test::runFor(20);
    tessel::uikit::MessageBarComponent &bar = frame_->messageBar();
    ASSERT_EQ(bar.message(), "nagging");
    ASSERT_NE(bar.dontShowAgainButton(), nullptr);
    ASSERT_TRUE(bar.dontShowAgainButton()->isVisible());
    EXPECT_FALSE(bar.dontShowAgainButton()->getToggleState());
    tessel::test::settleAnimations(); // the bar slides in
    const juce::Rectangle<int> box = bar.dontShowAgainButton()->getScreenBounds();
    // The click lands 8 pixels in from the button's left end, at half its height.
    tessel::test::clickAt(bar, {box.getX() + 8, box.getCentreY()}, juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(20);
    // The preference is read only after the bar has been closed with the toggle on.
    clickClose(bar);
    t_atom_long stored = 0;
    EXPECT_EQ(dictionary_getlong(prefs, id, &stored), KERNEL_ERR_NONE);
    EXPECT_EQ(stored, 1);

    // The text is new but the identifier is the same, so nothing may appear: the identifier
    // decides, not the wording.
    jpatcher_postobtrusiveerror(p, pad, "nagging again", nullptr, 0, nullptr, nullptr, id);
    tessel::test::runFor(20);
    EXPECT_FALSE(frame_->bar(2).counts()) << "suppressed by its identifier";
    // The preferences outlive this test, so the entry is taken out again.
    dictionary_deleteentry(prefs, id);
}

TEST_F(MessageBar, OnlyTheApplicationsOwnSchemeAndTheMessagesThePatchersLinksMaySendAreFollowed) {
    t_object *p = show();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    t_symbol *app = gensym("tessel");
    void *realApp = app->s_thing;
    t_object *recorder = makeRecorder();
    // Messages for the application are looked up through this symbol, so from here on they reach
    // the recorder. The real object is put back at the end.
    app->s_thing = recorder;
    received.clear();
    tessel::uikit::MessageBarComponent &bar = frame_->messageBar();
    // Web addresses the bar's button opens itself; a test program opens none.
    std::vector<std::string> opened;
    // The lambda refers to the local `opened`, so the previous opener has to be restored before
    // the test returns.
    auto previous = tessel::uikit::TesselHyperlinkButton::setOpener(
        [&opened](const juce::URL &url) { opened.push_back(url.toString(true).toStdString()); });
    struct Case {
        const char *address;
        // What one click should leave in `received`; empty when the address must not be followed
        // to the application.
        std::vector<std::string> sent;
        bool opens;
    };
    // The same list as the patcher's own link follower: windows and
    // reports, never the rest of the application's messages.
    const Case cases[] = {{"tessel:paths", {"paths 0"}, false},
                          {"tessel:showwatchpoints", {"showwatchpoints 0"}, false},
                          {"tessel:quit", {}, false},
                          {"tessel:pvtest_ping", {}, false},
                          {"tessel:paths 1 2", {}, false},
                          {"https://example.invalid/", {}, true},
                          {"HTTP://example.invalid/", {}, true},
                          {"file:tessel:paths", {}, false}};
    for (const Case &c : cases) {
        received.clear();
        opened.clear();
        bar.setLink("Go", c.address);
        ASSERT_NE(bar.linkButton(), nullptr);
        bar.linkButton()->triggerClick();
        tessel::test::runFor(10);
        EXPECT_EQ(received, c.sent) << c.address;
        // Counted before the patcher's follower runs, so the number speaks for the button alone.
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.address;
        jpatcher_error_followlink(c.address);
        // `received` is not emptied between the click and the follower. "tessel:paths" gives one
        // "paths 0" after the click and two after the follower, while a refused address leaves the
        // list empty both times.
        const std::vector<std::string> twice = c.sent.empty() ? c.sent : std::vector<std::string>(2, c.sent[0]);
        EXPECT_EQ(received, twice) << c.address << ": the patcher's follower agrees";
    }
    tessel::uikit::TesselHyperlinkButton::setOpener(previous);
    app->s_thing = realApp;
    // Freed only after the symbol points at the real application again, so no message can reach a
    // dead recorder.
    object_free(recorder);
}

TEST_F(MessageBar, TheReportersLinkShowsItInItsOwnPatchersWindow) {
    t_object *p = show();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    // This patcher is made but never sent "vis", so a view found on it later comes from the click
    // on the message.
    t_object *other = make(tessel::test::patcherJson({tessel::test::padBoxJson("far", 60, 60, 40, 40)}, {}, false));
    ASSERT_NE(other, nullptr);
    t_object *reporter = tessel::test::boxOf(other, "far");
    jpatcher_postobtrusiveerror(p, reporter, "trouble over there", nullptr, 0, nullptr, nullptr, nullptr);
    tessel::test::runFor(20);
    ASSERT_EQ(frame_->messageBar().message(), "trouble over there");
    clickMessage(frame_->messageBar());
    tessel::test::runFor(40);
    t_object *there = tessel::test::firstView(other);
    ASSERT_NE(there, nullptr) << "the other patcher opens";
    EXPECT_EQ(object_attr_getlong(there, gensym("visible")), 1);
    t_atom_long n = 0;
    t_atom *selected = nullptr;
    // The attribute hands back an array of atoms that belongs to the caller, hence the
    // sysmem_freeptr at the end.
    object_attr_getvalueof(there, gensym("selectedboxes"), &n, &selected);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atom_getobj(selected), reporter) << "with the reporter selected";
    sysmem_freeptr(selected);
}

} // namespace
