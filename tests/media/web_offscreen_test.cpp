// Offscreen web views through the recording engine, playing the engine's
// part with painted pixels: the box's image renderer keeps the picture and
// tells its components what changed, the offscreen component hands the
// mouse, wheel and keys to the view, and a browser surface object asks its
// owner for the view's size and hands it every paint.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/web/browser_engine.h"
#include "media/web/image_renderer.h"
#include "media/web/offscreen_component.h"
#include "media/web/owner_render_handler.h"
#include "media/web/recording_engine.h"
#include "media/web/web_client.h"
#include "support/temp_folder.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

using namespace tessel::media::web;

// A whole picture of one colour (B, G, R, A bytes).
std::vector<uint8_t> offscreenPicture(int width, int height, uint32_t argb) {
    // Four bytes a pixel with no padding between rows. The factors are widened first so that the
    // product is computed as size_t.
    std::vector<uint8_t> p(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < p.size(); i += 4) {
        // The lowest byte goes first: 0xff102030 is stored as 30 20 10 ff, which is why the
        // surface test below expects a first byte of 48 (0x30).
        p[i] = uint8_t(argb);
        p[i + 1] = uint8_t(argb >> 8);
        p[i + 2] = uint8_t(argb >> 16);
        p[i + 3] = uint8_t(argb >> 24);
    }
    return p;
}

// Writes rectangles as x,y,width,height with a space between them, "1,2,3,1 790,590,10,10" for
// two; an empty list gives an empty string.
std::string rectsText(const std::vector<PaintRect> &rects) {
    std::string s;
    for (const PaintRect &r : rects)
        s += (s.empty() ? "" : " ") + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
             "," + std::to_string(r.height);
    return s;
}

// A listener that is also a component, because the renderer answers for the view with a listener's
// size. Several can share one log, which then shows the order in which they were told; the log
// must outlive them.
struct HeardPaints : juce::Component, CefJuceImageRendererListener {
    HeardPaints(std::vector<std::string> &log, std::string name) : log_(log), name_(std::move(name)) {}
    void imageRendererPainted(CefJuceImageRenderer &, const std::vector<PaintRect> &rects) override {
        log_.push_back(name_ + " " + rectsText(rects));
    }
    std::vector<std::string> &log_;
    std::string name_;
};

TEST(ImageRenderer, TheFirstPaintFillsANewImageAndLaterOnesCopyOnlyWhatChanged) {
    CefJuceImageRenderer renderer;
    PaintRect r;
    EXPECT_FALSE(renderer.GetViewRect(r)) << "no listener to answer for the view";
    std::vector<std::string> heard;
    HeardPaints first(heard, "first"), second(heard, "second");
    first.setSize(320, 200);
    renderer.addListener(&first);
    renderer.addListener(&second);
    // Adding the same listener again must change nothing: the paints below reach "first" once.
    renderer.addListener(&first);
    ASSERT_TRUE(renderer.GetViewRect(r));
    EXPECT_EQ(rectsText({r}), "0,0,320,200") << "the first listener's size";

    auto red = offscreenPicture(800, 600, 0xffff0000);
    // The engine reports a small changed rectangle, but there is no image of this size yet, so the
    // whole picture has to be taken.
    renderer.OnPaint(red.data(), 800, 600, {{10, 10, 5, 5}});
    EXPECT_EQ(heard, (std::vector<std::string>{"second 0,0,800,600", "first 0,0,800,600"}))
        << "a new size is all new, told last listener first";
    ASSERT_EQ(renderer.image().getWidth(), 800);
    // The far corner lies well outside the reported 10,10,5,5, so its colour proves that the full
    // picture was copied.
    EXPECT_EQ(renderer.image().getPixelAt(799, 599).getARGB(), 0xffff0000u);

    heard.clear();
    auto blue = offscreenPicture(800, 600, 0xff0000ff);
    // The second rectangle runs over the edge: 790 + 50 passes 800 and 590 + 50 passes 600, so 10
    // by 10 is left of it. The first covers columns 1 to 3 of row 2.
    renderer.OnPaint(blue.data(), 800, 600, {{1, 2, 3, 1}, {790, 590, 50, 50}});
    EXPECT_EQ(heard, (std::vector<std::string>{"second 1,2,3,1 790,590,10,10", "first 1,2,3,1 790,590,10,10"}))
        << "rectangles are cut to the image";
    // The whole source is blue, so red pixels that remain show where nothing was copied. Columns 1
    // and 3 are the ends of the rectangle; column 4 and row 3 are the first places beyond it.
    EXPECT_EQ(renderer.image().getPixelAt(1, 2).getARGB(), 0xff0000ffu);
    EXPECT_EQ(renderer.image().getPixelAt(3, 2).getARGB(), 0xff0000ffu);
    EXPECT_EQ(renderer.image().getPixelAt(4, 2).getARGB(), 0xffff0000u) << "outside the rectangle";
    EXPECT_EQ(renderer.image().getPixelAt(1, 3).getARGB(), 0xffff0000u) << "below the rectangle";

    renderer.removeListener(&second);
    heard.clear();
    renderer.OnPaint(blue.data(), 800, 600, {{0, 0, 1, 1}});
    EXPECT_EQ(heard, (std::vector<std::string>{"first 0,0,1,1"}));
}

// Builds an event as the toolkit would deliver it to c. rawMods are JUCE's own flags: 1 shift, 2
// control, 16 left, 32 right and 64 middle button.
juce::MouseEvent offscreenMouse(juce::Component &c, juce::Point<float> at, int rawMods, int clicks = 1) {
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(rawMods),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, at, now, clicks, false);
}

// Sets up one recorded view for each test, with the client and the component sharing one renderer.
// Paints reach the component through that renderer, and input reaches the view through the client.
class OffscreenComponent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(selectBrowserEngine("recording"));
        client_ = std::make_shared<WebClient>(nullptr, renderer_);
        component_ = std::make_unique<CefComponentOffscreen>(client_, renderer_);
        // The size must be set before the browser is created, since the view takes its width from
        // the component. It also keeps this first resize out of the view's log.
        component_->setSize(300, 200);
        client_->createBrowser("file:///page.html");
        // Exactly one view may exist here, so a view left over from an earlier test would fail the
        // setup.
        ASSERT_EQ(RecordingView::views().size(), 1u);
        EXPECT_FALSE(RecordingView::views().back()->options().onscreen);
        EXPECT_EQ(RecordingView::views().back()->options().width, 300) << "sized as the component the renderer serves";
    }
    // The component goes before the client it sends its input to, and the engine is deselected
    // once both have been let go.
    void TearDown() override {
        component_.reset();
        client_.reset();
        selectBrowserEngine("none");
    }
    // What the view was told, less the lines beginning with "load", which come from the page
    // opened in SetUp. rfind with position 0 tests for a prefix.
    std::vector<std::string> input() {
        std::vector<std::string> out;
        for (const std::string &line : RecordingView::views().back()->log())
            if (line.rfind("load", 0) != 0) out.push_back(line);
        return out;
    }

    std::shared_ptr<CefJuceImageRenderer> renderer_ = std::make_shared<CefJuceImageRenderer>();
    std::shared_ptr<WebClient> client_;
    std::unique_ptr<CefComponentOffscreen> component_;
};

TEST_F(OffscreenComponent, ButtonsAreReleasedByWhatTheirPressesRecorded) {
    auto &c = *component_;
    // One event with two buttons must become two clicks. The view numbers its flags differently:
    // left stays 16 and right 32 becomes 64, hence 80 in both lines.
    c.mouseDown(offscreenMouse(c, {10, 20}, 16 | 32));
    // With no button in the event, the component has to remember what was pressed. Both buttons
    // come up, carrying shift alone (1 here, 2 for the view).
    c.mouseUp(offscreenMouse(c, {11, 21}, 1)); // the release carries shift, no button
    c.mouseDown(offscreenMouse(c, {5, 6}, 64, 2));
    c.mouseDown(offscreenMouse(c, {5, 6}, 64)); // already down: nothing more
    // This release does carry the middle button's flag, yet the view is told 0: a button coming up
    // is not reported as still held.
    c.mouseUp(offscreenMouse(c, {5, 6}, 64));
    c.mouseUp(offscreenMouse(c, {5, 6}, 0)); // nothing down
    EXPECT_EQ(input(), (std::vector<std::string>{
                           "click 10 20 80 left down 1", "click 10 20 80 right down 1", "click 11 21 2 left up 1",
                           "click 11 21 2 right up 1", "click 5 6 32 middle down 2", "click 5 6 0 middle up 1"}));
}

TEST_F(OffscreenComponent, MovesWheelsKeysAndFocusReachTheView) {
    auto &c = *component_;
    c.mouseMove(offscreenMouse(c, {3, 4}, 2));
    // The pointer's last position is not passed on; leaving is logged with zeros.
    c.mouseExit(offscreenMouse(c, {30, 40}, 0));
    juce::MouseWheelDetails wheel{};
    // The log shows 0 and 3 for these, in keeping with steps of a tenth whose fraction is dropped:
    // -0.5 becomes 0 and 3.5 becomes 3, where rounding would give 4.
    wheel.deltaX = -0.05f;
    wheel.deltaY = 0.35f;
    c.mouseWheelMove(offscreenMouse(c, {7, 8}, 0), wheel);
    EXPECT_FALSE(c.keyPressed(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 'a')))
        << "control keys are the application's";
    // One press yields two key entries that differ in their first number. In both, 2 is shift, 98
    // the key 'b' and 66 the typed 'B'.
    EXPECT_TRUE(c.keyPressed(juce::KeyPress('b', juce::ModifierKeys::shiftModifier, 'B')));
    c.focusGained(juce::Component::focusChangedByMouseClick);
    c.focusLost(juce::Component::focusChangedDirectly);
    // A size other than the 300 by 200 of SetUp, since setting the same size again would not count
    // as a resize.
    c.setSize(320, 240);
    EXPECT_EQ(input(), (std::vector<std::string>{"move 3 4 4", "leave 0 0 0", "wheel 7 8 0 0 3",
                                                 "key 1 2 98 66 98", "key 3 2 98 66 98", "focus 1", "focus 0",
                                                 "resize 320 240"}));
}

TEST_F(OffscreenComponent, FilesDraggedOverThePageAreThePagesDraggedFiles) {
    tessel::test::TempFolder folder{"webdrag"};
    ASSERT_TRUE(folder.made());
    // The name holds quotes, which JSON must escape, and a letter outside ASCII, which must
    // survive the trip through juce::String; hence fromUTF8 below.
    folder.write("dragged \"\u00e9\".txt", "");
    const std::string file = folder.file("dragged \"\u00e9\".txt");
    EXPECT_TRUE(component_->isInterestedInFileDrag({juce::String::fromUTF8(file.c_str())}));
    component_->fileDragEnter({juce::String::fromUTF8(file.c_str())}, 5, 5);
    EXPECT_EQ(draggedFilesJSON(), "[ { \"kind\" : \"file\", \"path\" : \"" + jsonEscaped(file) + "\" } ]");
    EXPECT_NE(draggedFilesJSON().find("\\\"\u00e9\\\""), std::string::npos) << "the quotes escaped, the letter kept";
    // The list is shared state handed out by reference, so it is emptied to leave nothing for
    // later tests.
    draggedFilesJSON().clear();
}

TEST_F(OffscreenComponent, ThePagesPixelsAreWhatItDraws) {
    auto green = offscreenPicture(300, 200, 0xff00ff00);
    // Plays the engine's part: the paint enters at the view's events and has to come through
    // client and renderer before the snapshot can draw it.
    RecordingView::views().back()->events().painted(green.data(), 300, 200, {{0, 0, 300, 200}});
    juce::Image shot = component_->createComponentSnapshot(component_->getLocalBounds(), false);
    EXPECT_EQ(shot.getPixelAt(150, 100).getARGB(), 0xff00ff00u);
}

// The owner of a browser surface: it answers the view's rectangle and
// keeps what each paint told it.
struct SurfaceOwner {
    t_object ob;
};
t_class *surfaceOwnerClass = nullptr;
std::vector<std::string> surfaceOwnerHeard;
// Shared by all owners and changed in mid-test, so the test that changes it puts it back. The
// halves are there to show how sizes are rounded.
t_rect surfaceOwnerRect{0, 0, 500.5, 301.5};

// Notes whether the caller passed a rectangle with zero width and height before it is overwritten
// with the answer.
void *surfaceOwnerViewRect(SurfaceOwner *, void *, t_rect *r) {
    surfaceOwnerHeard.push_back(r->width == 0 && r->height == 0 ? "getviewrect zeroed" : "getviewrect");
    *r = surfaceOwnerRect;
    return nullptr;
}
// The rectangles come as floating point t_rect values and are cut to int for the log. The first
// pixel byte is logged as a sign that the picture itself came through.
void *surfaceOwnerPaint(SurfaceOwner *, void *, int32_t popup, int32_t count, t_rect *rects, const uint8_t *pixels,
                        int32_t width, int32_t height) {
    std::string s = "onpaint " + std::to_string(popup) + " " + std::to_string(count);
    for (int32_t i = 0; i < count; ++i)
        s += " " + std::to_string(int(rects[i].x)) + "," + std::to_string(int(rects[i].y)) + "," +
             std::to_string(int(rects[i].width)) + "," + std::to_string(int(rects[i].height));
    s += " " + std::to_string(width) + "x" + std::to_string(height) + " first byte " + std::to_string(pixels[0]);
    surfaceOwnerHeard.push_back(s);
    return nullptr;
}

t_object *newSurfaceOwner() {
    if (!surfaceOwnerClass) {
        // The lambda captures nothing, so the plus can turn it into a plain function pointer. It
        // reads surfaceOwnerClass when an object is made, by which time the assignment below has
        // been done.
        t_class *c = class_new("webtest_surfaceowner", reinterpret_cast<method>(+[]() -> void * {
                                   return object_alloc(surfaceOwnerClass);
                               }),
                               nullptr, int32_t(sizeof(SurfaceOwner)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(surfaceOwnerViewRect), "getviewrect", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(surfaceOwnerPaint), "onpaint", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        surfaceOwnerClass = c;
    }
    return static_cast<t_object *>(object_new(gensym("nobox"), gensym("webtest_surfaceowner")));
}

TEST(BrowserSurfaceOwner, TheOwnerSizesTheViewAndGetsEveryPaint) {
    ASSERT_TRUE(selectBrowserEngine("recording"));
    surfaceOwnerHeard.clear();
    t_object *owner = newSurfaceOwner();
    ASSERT_NE(owner, nullptr);
    t_object *surface = static_cast<t_object *>(object_new(gensym("nobox"), gensym("tesselcefbrowser"), owner));
    ASSERT_NE(surface, nullptr);
    object_method(surface, gensym("loadurl"), gensym("file:///page.html"));
    ASSERT_EQ(RecordingView::views().size(), 1u);
    RecordingView &v = *RecordingView::views().back();
    // The two halves tell the rounding apart: rounding up would give 501 here, and cutting off
    // would give 301 for the height.
    EXPECT_EQ(v.options().width, 500) << "500.5 rounds to the even 500";
    EXPECT_EQ(v.options().height, 302) << "301.5 rounds to the even 302";

    // Changing the rectangle alone tells the surface nothing; "resized" makes it ask the owner
    // again, the second "getviewrect" in the log.
    surfaceOwnerRect = {0, 0, 640, 480};
    object_method(surface, gensym("resized"));
    EXPECT_EQ(v.log().back(), "resize 640 480");

    auto picture = offscreenPicture(640, 480, 0xff102030);
    v.events().painted(picture.data(), 640, 480, {{1, 2, 3, 4}, {5, 6, 7, 8}});
    v.events().painted(picture.data(), 640, 480, {});
    EXPECT_EQ(surfaceOwnerHeard, (std::vector<std::string>{"getviewrect zeroed", "getviewrect zeroed",
                                                           "onpaint 0 2 1,2,3,4 5,6,7,8 640x480 first byte 48"}))
        << "a paint of nothing changed tells nothing";
    // The surface is freed while its owner still exists, since it calls on that owner.
    object_free(surface);
    object_free(owner);
    surfaceOwnerRect = {0, 0, 500.5, 301.5};
    selectBrowserEngine("none");
}

TEST(BrowserSurfaceOwner, AHandlerWhoseOwnerIsGoneAnswersFalseAndTellsNothing) {
    surfaceOwnerHeard.clear();
    t_object *owner = newSurfaceOwner();
    TesselCefRenderHandler handler(owner);
    PaintRect r;
    EXPECT_TRUE(handler.GetViewRect(r));
    // After this the handler no longer calls the owner: the log keeps the one entry from the first
    // question, and neither the second question nor the paint adds to it.
    handler.detachOwner();
    EXPECT_FALSE(handler.GetViewRect(r));
    auto picture = offscreenPicture(2, 2, 0xffffffff);
    handler.OnPaint(picture.data(), 2, 2, {{0, 0, 2, 2}});
    EXPECT_EQ(surfaceOwnerHeard, (std::vector<std::string>{"getviewrect zeroed"}));
    object_free(owner);
}

} // namespace
