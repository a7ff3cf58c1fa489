// A jweb box in a patcher's window on the test display, through the
// recording engine: the view hands the box back its own surface, so the
// page loads and its place shows only while the view is locked, and the
// text typed into the view's find bar is what the page is searched for.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "media/web/jweb_class.h"
#include "media/web/recording_engine.h"
#include "support/queue_drain.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"

namespace {

using tessel::media::web::jweb_surfacecount;
using tessel::media::web::RecordingView;
using tessel::media::web::t_jweb;
using tessel::media::web::selectBrowserEngine;

// JUCE answers null when it finds no screen, and the fixture then skips its tests instead of
// failing them.
bool shownWebOnDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

// Makes a patcher with one jweb box, shows it and keeps its first view. A failed ASSERT in SetUp
// keeps the test body from running, so the tests use box_, view_ and web_ without checking them
// for null.
class ShownWebView : public ::testing::Test {
protected:
    void SetUp() override {
        if (!shownWebOnDisplay()) GTEST_SKIP() << "no display to show the patcher on";
        // The engine is chosen before the box is made, since no jweb box can be made while "none"
        // is selected.
        ASSERT_TRUE(selectBrowserEngine("recording"));
        t_atom a;
        atom_setobj(&a, dictionary_sprintf("@defrect 40 40 500 400 @title web"));
        patcher_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
        // The dictionary is needed only while the patcher is made. Freeing it before the null
        // check releases it even when making the patcher fails.
        object_free(static_cast<t_object *>(atom_getobj(&a)));
        ASSERT_NE(patcher_, nullptr);
        // rendermode_ is read only here, so a derived fixture has to set it in its constructor,
        // which runs before SetUp.
        box_ = newobject_sprintf(patcher_, "@tesselclass jweb @rendermode %d @patching_rect 10 10 300 200", rendermode_);
        ASSERT_NE(box_, nullptr);
        web_ = reinterpret_cast<t_jweb *>(box_);
        // The address is set before the patcher is shown, so the box already knows its page when
        // the queued work runs.
        object_attr_setsym(box_, gensym("url"), gensym("file:///page.html"));
        object_method(patcher_, gensym("vis"));
        tessel::test::drainQueue();
        view_ = jpatcher_get_firstview(patcher_);
        ASSERT_NE(view_, nullptr);
        ASSERT_EQ(jweb_surfacecount(web_), 1) << "one surface for the one view";
        ASSERT_FALSE(RecordingView::views().empty()) << "the page loads once the box is shown";
    }
    // GoogleTest runs this after a skip or a failed SetUp too, when patcher_ may still be null.
    void TearDown() override {
        if (patcher_) object_free(patcher_);
        selectBrowserEngine("none");
    }
    // The view answers through the pointer argument, so c stays null if nothing is written to it.
    juce::Component *surfaceTheViewHolds() {
        juce::Component *c = nullptr;
        object_method(view_, gensym("getcontainedcomponent"), box_, &c);
        return c;
    }
    void lock(bool locked) {
        object_method(view_, gensym("setlocked"), reinterpret_cast<void *>(intptr_t(locked ? 1 : 0)));
        tessel::test::drainQueue();
        object_method(box_, gensym("paint"), view_); // what the view's next drawing asks of the box
    }
    // The newest engine view. back() needs a list that is not empty, which SetUp has asserted.
    RecordingView &engineView() { return *RecordingView::views().back(); }

    int rendermode_ = 1;
    t_object *patcher_ = nullptr, *box_ = nullptr, *view_ = nullptr;
    t_jweb *web_ = nullptr;
};

class ShownOffscreenWebView : public ShownWebView {
protected:
    ShownOffscreenWebView() { rendermode_ = 0; }
};

TEST_F(ShownWebView, TheViewHoldsTheBoxsSurfaceWhichShowsOnlyWhileLocked) {
    juce::Component *surface = surfaceTheViewHolds();
    ASSERT_NE(surface, nullptr) << "the view answers the component the box handed it";
    // Starts as the surface rather than null, so the check below proves that the view wrote a null
    // and did not just leave the variable alone.
    juce::Component *none = surface;
    object_method(view_, gensym("getcontainedcomponent"), patcher_, &none);
    EXPECT_EQ(none, nullptr) << "no component for what is not a box of the view";

    lock(false);
    EXPECT_FALSE(surface->isVisible()) << "an unlocked view shows the box's placeholder";
    lock(true);
    EXPECT_TRUE(surface->isVisible());
    lock(false);
    EXPECT_FALSE(surface->isVisible());
}

TEST_F(ShownWebView, TheFindBarsTextIsWhatThePageIsSearchedFor) {
    lock(true);
    ASSERT_EQ(web_->findview, view_);
    object_handlecommand(view_, gensym("find"), nullptr, nullptr, nullptr); // Edit > Find
    ASSERT_EQ(object_method(view_, gensym("find_active")), reinterpret_cast<void *>(1)) << "the bar serves the page";
    object_method(view_, gensym("setfindtext"), "word");
    object_method(box_, gensym("findtextchanged")); // what the bar says to the box it serves as the text changes
    object_method(box_, gensym("findreturnkeypressed"));
    // The log holds other entries too, such as page loads, so only lines that begin with "find "
    // are kept. The word is searched for once as new and once as next, in that order.
    std::vector<std::string> finds;
    for (const std::string &line : engineView().log())
        if (line.rfind("find ", 0) == 0) finds.push_back(line);
    EXPECT_EQ(finds, (std::vector<std::string>{"find word forward new", "find word forward next"}));
}

TEST_F(ShownOffscreenWebView, TheSurfaceDrawsThePagesPixelsAndTakesTheMouseOnlyWhileLocked) {
    EXPECT_FALSE(engineView().options().onscreen);
    juce::Component *surface = surfaceTheViewHolds();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->getNumChildComponents(), 1) << "the surface's own offscreen component";
    juce::Component *page = surface->getChildComponent(0);
    bool self = true, children = true;

    lock(false);
    EXPECT_TRUE(surface->isVisible()) << "an offscreen page shows while the patcher is edited";
    page->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self) << "and leaves the clicks to the canvas";
    lock(true);
    page->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);

    const int w = page->getWidth(), h = page->getHeight();
    ASSERT_GT(w, 0);
    // Four bytes a pixel, all zero at first. Setting bytes 1 and 3 gives full green and full
    // alpha, and since bytes 0 and 2 are both zero the expected 0xff00ff00 is the same whether red
    // or blue comes first.
    std::vector<uint8_t> green(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < green.size(); i += 4) {
        green[i + 1] = 0xff;
        green[i + 3] = 0xff;
    }
    // The one changed rectangle covers the whole page, so the middle pixel checked below must come
    // from this buffer.
    engineView().events().painted(green.data(), w, h, {{0, 0, w, h}});
    juce::Image shot = page->createComponentSnapshot(page->getLocalBounds(), false);
    EXPECT_EQ(shot.getPixelAt(w / 2, h / 2).getARGB(), 0xff00ff00u);

    void *boxWindow = nullptr, *viewWindow = nullptr;
    object_method(box_, gensym("nativewindow"), &boxWindow);
    object_method(view_, gensym("nativewindow"), &viewWindow);
    EXPECT_NE(viewWindow, nullptr);
    EXPECT_EQ(boxWindow, viewWindow) << "an offscreen page is drawn in its view's window";
}

} // namespace
