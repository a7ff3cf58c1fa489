// The toolkit additions: components fading out and in through a proxy
// (retargeting, the end scale, a hidden or showing component), scroll bars
// that hide themselves under the "Show Scroll Bars" preference (the wheel,
// the keys, a resize, content that fits), and the event-context listeners
// told around an event.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "uikit/component_fade.h"
#include "uikit/event_context_scope.h"
#include "uikit/scrolling_components.h"
#include "uikit_support.h"

namespace {

using tessel::uikit::FadeInOutProxyComponent;

// A window on the desktop holding one child to fade.
class Fades : public ::testing::Test {
protected:
    // The child must be in a visible window on the desktop before a test starts, since a component
    // that is not showing fades without a proxy.
    void SetUp() override {
        TESSEL_UIKIT_REQUIRE_DISPLAY();
        window_ = std::make_unique<juce::Component>();
        window_->setBounds(200, 200, 300, 200);
        window_->setOpaque(true);
        window_->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window_->setVisible(true);
        child_ = std::make_unique<ColouredBox>();
        child_->setBounds(50, 50, 100, 60);
        window_->addAndMakeVisible(*child_);
        tessel::test::runLoopFor(30);
    }
    void TearDown() override {
        // The proxy is a child of the window, not of the faded component. The window therefore has
        // to outlive the child while the message loop runs, or the proxy would get no turn to
        // leave by itself.
        child_.reset();
        tessel::test::runLoopFor(50); // a proxy left behind notices and goes
        window_.reset();
    }
    struct ColouredBox : juce::Component {
        void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::orange); }
    };
    // Null when no fade is running. The proxy deletes itself when its fade ends, so tests ask
    // again after each run of the message loop rather than keep the pointer.
    FadeInOutProxyComponent *proxy() const { return FadeInOutProxyComponent::of(*child_); }

    // A JUCE parent does not delete its children, so both components are held here.
    std::unique_ptr<juce::Component> window_;
    std::unique_ptr<ColouredBox> child_;
};

TEST_F(Fades, AHiddenComponentFadesOutWithoutAProxyAndAShowingOneFadesInAtOnce) {
    child_->setVisible(false);
    tessel::uikit::fadeOut(*child_, 250);
    EXPECT_EQ(proxy(), nullptr);
    EXPECT_FALSE(child_->isVisible());
    child_->setVisible(true);
    tessel::uikit::fadeIn(*child_, 250);
    EXPECT_EQ(proxy(), nullptr) << "nothing to fade in";
    EXPECT_TRUE(child_->isVisible());
    child_->setVisible(false);
    // The child is hidden again first; otherwise the call would have nothing to do and would not
    // exercise the zero duration.
    tessel::uikit::fadeIn(*child_, 0);
    EXPECT_EQ(proxy(), nullptr) << "no time: at once";
    EXPECT_TRUE(child_->isVisible());
}

TEST_F(Fades, AFadeOutTurnedRoundRisesFromWhereItWasAndEndsWithTheComponentShown) {
    tessel::uikit::fadeOut(*child_, 600);
    ASSERT_NE(proxy(), nullptr);
    EXPECT_FALSE(child_->isVisible()) << "hidden while its proxy fades";
    // The predicate tests the pointer first because the proxy can vanish between polls. Waiting
    // for an opacity below 0.6 puts the turn well inside the fade, away from both ends.
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return proxy() && proxy()->getAlpha() < 0.6f; }, 2000));
    tessel::test::saveSnapshot(*window_, "halfway");
    const float turnedAt = proxy()->getAlpha();
    tessel::uikit::fadeIn(*child_, 1500);
    ASSERT_NE(proxy(), nullptr) << "the running proxy is turned round, not replaced";
    // 60 ms of a 1500 ms fade is a small step: a proxy restarted from 0 would still be nearly
    // transparent here and fall below turnedAt.
    tessel::test::runLoopFor(60);
    ASSERT_NE(proxy(), nullptr);
    EXPECT_GE(proxy()->getAlpha(), turnedAt) << "rising from its opacity, not from 0";
    EXPECT_TRUE(proxy()->isFadingIn());
    // The end of a fade is seen by its proxy disappearing; only then is the component itself shown
    // again.
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return proxy() == nullptr; }, 3000));
    EXPECT_TRUE(child_->isVisible());
}

TEST_F(Fades, TheEndScaleShrinksTheProxyAboutTheCentreAndScaleOneKeepsItsSize) {
    const juce::Rectangle<int> bounds = child_->getBounds();
    // The last argument is the end scale. At 1 the proxy must keep the child's exact bounds while
    // it fades.
    tessel::uikit::fadeOut(*child_, 1000, 0, 0, 1.0f);
    ASSERT_NE(proxy(), nullptr);
    tessel::test::runLoopFor(100);
    ASSERT_NE(proxy(), nullptr);
    EXPECT_EQ(proxy()->getBounds(), bounds);
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return proxy() == nullptr; }, 3000));

    // The first fade left the child hidden, and a hidden component gets no proxy, so it has to be
    // shown before the second one.
    child_->setVisible(true);
    // The child is 100 by 60 at (50, 50), with its centre at (100, 80). At half size about that
    // centre it would be 50 by 30 at (75, 65). The test looks partway there, so it asks only for a
    // smaller size and allows the centre one pixel for rounding to whole bounds.
    tessel::uikit::fadeOut(*child_, 1000, 0, 0, 0.5f);
    ASSERT_NE(proxy(), nullptr);
    tessel::test::runLoopFor(200);
    ASSERT_NE(proxy(), nullptr);
    const juce::Rectangle<int> shrunk = proxy()->getBounds();
    EXPECT_LT(shrunk.getWidth(), bounds.getWidth());
    EXPECT_LT(shrunk.getHeight(), bounds.getHeight());
    EXPECT_NEAR(shrunk.getCentreX(), bounds.getCentreX(), 1);
    EXPECT_NEAR(shrunk.getCentreY(), bounds.getCentreY(), 1);
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return proxy() == nullptr; }, 3000));
    EXPECT_FALSE(child_->isVisible());
}

// A fade-out turned round before its first step is at full opacity
// already: it ends, and the component shows again (it stayed hidden for
// good while the proxy waited to pass an opacity it had).
TEST_F(Fades, AFadeInTurnedAtFullOpacityEndsAndShowsTheComponent) {
    tessel::uikit::fadeOut(*child_, 300);
    // No message loop runs between the two calls, so the proxy has not yet taken a step when it is
    // turned.
    tessel::uikit::fadeIn(*child_, 300);
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return proxy() == nullptr; }, 1000));
    EXPECT_TRUE(child_->isVisible());
}

TEST_F(Fades, AProxyWhoseComponentIsDeletedGoesToo) {
    tessel::uikit::fadeOut(*child_, 1000);
    ASSERT_NE(proxy(), nullptr);
    const int before = window_->getNumChildComponents();
    child_.reset();
    tessel::test::runLoopFor(80);
    EXPECT_LT(window_->getNumChildComponents(), before) << "the proxy left its parent";
}

// ---- dynamic scroll bars ----

struct TallContent : juce::Component {
    void paint(juce::Graphics &g) override {
        // Bands 40 pixels high alternate: y = 0 and 80 give white, y = 40 and 120 light blue. They
        // make the scroll position visible in a snapshot.
        for (int y = 0; y < getHeight(); y += 40) {
            g.setColour(y % 80 ? juce::Colours::lightblue : juce::Colours::white);
            g.fillRect(0, y, getWidth(), 40);
        }
    }
};

// The scroll bar mode belongs to the application object and outlasts a test, so the fixture saves
// it, sets its own and puts the old one back.
class DynamicScrollBars : public ::testing::Test {
protected:
    void SetUp() override {
        TESSEL_UIKIT_REQUIRE_DISPLAY();
        // The application object is found through the symbol it is bound to.
        app_ = static_cast<t_object *>(gensym("tessel")->s_thing);
        ASSERT_NE(app_, nullptr);
        // Has to be read before setMode(0), or TearDown would restore the test's own mode.
        savedMode_ = object_attr_getlong(app_, gensym("setscrollbarmode"));
        setMode(0); // "Dynamically"
    }
    void TearDown() override {
        // The viewport goes before the window that shows it, and the loop then runs before the
        // mode changes back. app_ is null if SetUp stopped early, in which case there is no mode
        // to restore.
        viewport_.reset();
        window_.reset();
        tessel::test::runLoopFor(30);
        if (app_) setMode(savedMode_);
    }
    void setMode(t_atom_long mode) { object_attr_setlong(app_, gensym("setscrollbarmode"), mode); }
    // A viewport of 200 by 200 on the desktop viewing content of the size.
    tessel::uikit::TesselViewport &show(int contentWidth, int contentHeight) {
        window_ = std::make_unique<juce::Component>();
        window_->setBounds(300, 200, 200, 200);
        viewport_ = std::make_unique<tessel::uikit::TesselViewport>();
        content_.setSize(contentWidth, contentHeight);
        // The false leaves ownership with the fixture: content_ is a member, and the viewport must
        // not delete it.
        viewport_->setViewedComponent(&content_, false);
        viewport_->setBounds(0, 0, 200, 200);
        window_->addAndMakeVisible(*viewport_);
        // Putting the window on the desktop gives it the peer that wheel() and the key tests send
        // their events through.
        window_->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window_->setVisible(true);
        tessel::test::runLoopFor(40);
        return *viewport_;
    }
    // A wheel step over the viewport as the system delivers it.
    void wheel(float dx, float dy) {
        // A negative dy scrolls down. The event enters at the peer at (100, 100), the middle of
        // the 200 by 200 window, so JUCE itself finds the component under the mouse, as for a real
        // wheel.
        juce::MouseWheelDetails w{dx, dy, false, false, false};
        window_->getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, {100.0f, 100.0f},
                                             juce::Time::currentTimeMillis(), w);
    }
    // Reports whether the focus was really obtained, since the system may refuse it. Focus on a
    // child of the viewport counts too.
    bool focus() {
        viewport_->setWantsKeyboardFocus(true);
        viewport_->grabKeyboardFocus();
        tessel::test::runLoopFor(20);
        return viewport_->hasKeyboardFocus(true);
    }
    bool verticalShown() const { return viewport_->getVerticalScrollBar().isVisible(); }
    // During a fade-out the bar itself is already invisible and its proxy is what shows. A bar is
    // therefore quite gone only when both verticalShown() and verticalFading() are false.
    bool verticalFading() const {
        return FadeInOutProxyComponent::of(viewport_->getVerticalScrollBar()) != nullptr;
    }

    t_object *app_ = nullptr;
    t_atom_long savedMode_ = 0;
    // Declared before viewport_, so it is destroyed after the viewport that refers to it.
    TallContent content_;
    std::unique_ptr<juce::Component> window_;
    std::unique_ptr<tessel::uikit::TesselViewport> viewport_;
};

TEST_F(DynamicScrollBars, AWheelShowsTheNeededBarForAWhileThenItFadesOut) {
    // Content 180 wide leaves 20 pixels across for the vertical bar, while 800 high needs
    // scrolling in a view of 200. Only the vertical bar is ever needed.
    tessel::uikit::TesselViewport &v = show(180, 800);
    ASSERT_TRUE(v.dynamicScrollBars().isEnabled()) << "the preference says Dynamically";
    // A bar that has just become needed shows for a moment: let that pass.
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return !verticalShown() && !verticalFading(); }, 3000));
    wheel(0.0f, -0.5f);
    // Taken after the wheel step, so the measured time can only be shorter than the true one, and
    // the check for 400 ms below cannot pass by counting too much.
    const juce::uint32 scrolled = juce::Time::getMillisecondCounter();
    EXPECT_TRUE(verticalShown());
    EXPECT_GT(v.getViewPosition().y, 0) << "the wheel scrolls a view whose bar is hidden";
    tessel::test::saveSnapshot(*window_, "scrolled");
    // The bar turns invisible as its fade starts, so this wait ends at the start of the fade,
    // while the proxy can still be found.
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return !verticalShown(); }, 3000));
    EXPECT_GE(juce::Time::getMillisecondCounter() - scrolled, 400u) << "at least 400 ms after the last step";
    EXPECT_TRUE(verticalFading()) << "faded, not cut off";
    EXPECT_FALSE(v.getHorizontalScrollBar().isVisible()) << "the content fits across";
}

TEST_F(DynamicScrollBars, AResizeWhileTheBarShowsHidesItAtOnce) {
    tessel::uikit::TesselViewport &v = show(180, 800);
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return !verticalShown() && !verticalFading(); }, 3000));
    wheel(0.0f, -0.5f);
    ASSERT_TRUE(verticalShown());
    // Only the height changes, from 200 to 180. The checks follow without running the loop, so the
    // bar has to be hidden within the resize call itself.
    v.setSize(200, 180); // still no need of the other bar
    EXPECT_FALSE(verticalShown());
    EXPECT_FALSE(verticalFading()) << "at once, without a fade";
}

TEST_F(DynamicScrollBars, ContentThatFitsNeverShowsABarOnWheelOrKeys) {
    tessel::uikit::TesselViewport &v = show(150, 150);
    wheel(0.0f, -0.5f);
    // The result is not needed: with or without the focus, no bar may show.
    focus();
    window_->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::pageDownKey));
    EXPECT_FALSE(verticalShown());
    EXPECT_FALSE(v.getHorizontalScrollBar().isVisible());
}

TEST_F(DynamicScrollBars, AKeyShowsTheBarBeforeItScrolls) {
    tessel::uikit::TesselViewport &v = show(180, 800);
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return !verticalShown() && !verticalFading(); }, 3000));
    // Without the focus the key would not reach the viewport, so the test is skipped rather than
    // failed.
    if (!focus()) GTEST_SKIP() << "the window did not take the keyboard focus";
    window_->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::pageDownKey));
    // Checked before the loop runs: the bar must be visible by the time the key press returns,
    // while the view position may follow later.
    EXPECT_TRUE(verticalShown());
    tessel::test::runLoopFor(30); // the bar tells the viewport asynchronously
    EXPECT_GT(v.getViewPosition().y, 0) << "the key reached the bar";
}

TEST_F(DynamicScrollBars, WithTheBarsAlwaysShownTheViewportDecides) {
    // Set before show(), so the viewport is built under this mode.
    setMode(1); // "Always"
    tessel::uikit::TesselViewport &v = show(180, 800);
    EXPECT_FALSE(v.dynamicScrollBars().isEnabled());
    // Longer than the 400 ms a dynamic bar stays at the least, to give a bar that wrongly hides
    // itself time to do so.
    tessel::test::runLoopFor(600);
    EXPECT_TRUE(verticalShown());
    EXPECT_FALSE(v.getHorizontalScrollBar().isVisible());
}

// Lists, tables, trees and text editors keep their bars hidden too.
struct ManyRows : juce::ListBoxModel {
    // Far more rows than fit in a list 200 pixels high, so the vertical bar is needed. What the
    // rows look like does not matter, hence the empty paint method.
    int getNumRows() override { return 200; }
    void paintListBoxItem(int, juce::Graphics &, int, int, bool) override {}
};

TEST_F(DynamicScrollBars, TheListTreeAndTextEditorSubclassesHideTheirBars) {
    ManyRows rows;
    window_ = std::make_unique<juce::Component>();
    window_->setBounds(300, 200, 400, 200);
    tessel::uikit::TesselListBox list("list", &rows);
    tessel::uikit::TesselTableListBox table("table");
    tessel::uikit::TesselTreeView tree("tree");
    tessel::uikit::TesselTextEditor text("text");
    text.setMultiLine(true);
    text.setText(juce::String::repeatedString("line\n", 100));
    juce::Component *all[] = {&list, &table, &tree, &text};
    // Four columns of 100 pixels, at x = 0, 100, 200 and 300, fill the window's width of 400.
    int x = 0;
    for (juce::Component *c : all) {
        c->setBounds(x, 0, 100, 200);
        x += 100;
        window_->addAndMakeVisible(c);
    }
    window_->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window_->setVisible(true);
    // Makes the list ask its model for the number of rows.
    list.updateContent();
    EXPECT_TRUE(list.dynamicScrollBars().isEnabled());
    EXPECT_TRUE(table.dynamicScrollBars().isEnabled());
    EXPECT_TRUE(tree.dynamicScrollBars().isEnabled());
    EXPECT_TRUE(text.dynamicScrollBars().isEnabled());
    // Only the list and the editor are waited for: they have content to scroll, while the table
    // has no model and the tree no root item.
    ASSERT_TRUE(tessel::test::runLoopUntil(
        [&] {
            return !list.getViewport()->getVerticalScrollBar().isVisible() &&
                   !text.dynamicScrollBars().verticalBar().isVisible();
        },
        3000));
    // Being needed is separate from being visible: both bars have just hidden themselves, yet
    // there is still content to scroll.
    EXPECT_TRUE(list.dynamicScrollBars().verticalNeeded());
    EXPECT_TRUE(text.dynamicScrollBars().verticalNeeded());
    // The four components are locals and end with the test, before TearDown deletes the window, so
    // they are taken out of it here.
    for (juce::Component *c : all) window_->removeChildComponent(c);
}

// ---- event contexts ----

struct Recorder : tessel::uikit::EventContextListener {
    // The recorders share one log by reference, which puts the calls of different listeners in a
    // single order.
    Recorder(std::vector<std::string> &log, const char *name, bool leaveOnBegin)
        : log_(log), name_(name), leave_(leaveOnBegin) {}
    void eventContextBegin(int kind, void *) override {
        log_.push_back(std::string(name_) + " begin " + std::to_string(kind));
        // Unregisters from inside the callback, while the listeners are still being told of the
        // beginning.
        if (leave_) tessel::uikit::removeEventContextListener(this);
    }
    void eventContextEnd() override { log_.push_back(std::string(name_) + " end"); }
    std::vector<std::string> &log_;
    const char *name_;
    bool leave_;
};

TEST(EventContexts, ListenersAreToldLastFirstAndOneThatLeavesDoesNotStopTheOthers) {
    std::vector<std::string> log;
    Recorder first(log, "first", false), leaving(log, "leaving", true), last(log, "last", false);
    tessel::uikit::addEventContextListener(&first);
    tessel::uikit::addEventContextListener(&leaving);
    // A second entry would show up as an extra "leaving" line in the log.
    tessel::uikit::addEventContextListener(&leaving); // never twice
    tessel::uikit::addEventContextListener(&last);
    {
        // The scope tells the listeners of the beginning when it is made and of the end when it is
        // destroyed; the braces put the end before the log is compared.
        tessel::uikit::EventContextScope scope(tessel::uikit::kKeyEvent, nullptr);
    }
    // The list holds plain pointers to these locals, so they must be removed before the test
    // returns. The one named "leaving" has already removed itself.
    tessel::uikit::removeEventContextListener(&first);
    tessel::uikit::removeEventContextListener(&last);
    // Both the beginning and the end go from the last added to the first. "leaving" hears the
    // beginning but has no end line, and "first", told after it, is not skipped. The 1 is the
    // value of kKeyEvent.
    const std::vector<std::string> expected = {"last begin 1", "leaving begin 1", "first begin 1", "last end",
                                               "first end"};
    EXPECT_EQ(log, expected);
}

} // namespace
