// The one interface between the web views and a browser engine. A view's
// owner makes a BrowserView through the engine and hears back through its
// BrowserViewEvents; everything here runs on the main thread, events
// included: an engine that works on threads or processes of its own brings
// its events to the main thread before it calls the owner, so no web view
// code needs a lock against the engine.
//
// Values that cross to and from a page (page calls, their answers, calls
// into the page) are juce::var trees standing for the engine's list and
// dictionary values: an array is a list, a DynamicObject a dictionary, and
// void the null element. They travel to the page as JSON text.
//
// Three engines: "none" (no web views at all), "recording" (remembers what
// it was asked and lets a test play the page's part) and "webkitgtk" (a
// helper process showing WebKitGTK views through XEmbed).
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace juce {
class Component;
}

namespace tessel::media::web {

// A rectangle of a view's pixels.
struct PaintRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// What the page asks of its view's owner, and what the engine reports.
class BrowserViewEvents {
public:
    virtual ~BrowserViewEvents() = default;
    virtual void titleChanged(const std::string &title) = 0;
    virtual void addressChanged(const std::string &url) = 0;
    virtual void loadingChanged(bool /*loading*/, bool /*canBack*/, bool /*canForward*/) {}
    // A page asked for a new window at the address.
    virtual void popupRequested(const std::string &url) = 0;
    // A request of the "tessel" or "tesselmessage" schemes, made by the page
    // at pageUrl; the engine cancels it whatever the owner does.
    virtual void schemeRequested(const std::string &pageUrl, const std::string &url) = 0;
    // A call on the page's `tessel` object ("tessel_outlet_call" ...), made
    // by the page at pageUrl, with its argument list.
    virtual void pageMessage(const std::string &pageUrl, const std::string &name, const juce::var &args) = 0;
    // Files dragged over the page (their full paths); empty for a drag of
    // no files, which changes nothing.
    virtual void filesDragged(const std::vector<std::string> & /*paths*/) {}
    // An alert (confirm false) or a confirm of the page; answer once, true
    // for "OK". The engine keeps the page waiting meanwhile.
    virtual void scriptDialog(bool confirm, const std::string &text, std::function<void(bool)> answer) = 0;
    // An offscreen view's pixels changed: the whole view, width by height
    // pixels of B, G, R and A bytes, top row first, and the rectangles of
    // it that changed. The pixels are the view's until the call returns.
    virtual void painted(const uint8_t * /*pixels*/, int /*width*/, int /*height*/,
                         const std::vector<PaintRect> & /*dirty*/) {}
};

enum class EditCommand { cut, copy, paste, undo, redo, selectAll };

// How a view is shown: inside a component of its own (onscreen) or drawn
// by its owner from the pixels the engine paints (offscreen).
struct ViewOptions {
    bool onscreen = true;
    int width = 360;
    int height = 240;
    // Folders whose files are trusted pages: they alone get the `tessel`
    // object; every other page is shown without it.
    std::vector<std::string> trustedFolders;
};

class BrowserView {
public:
    virtual ~BrowserView() = default;
    virtual void load(const std::string &url) = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void edit(EditCommand command) = 0;
    // An empty text stops finding and clears the selection.
    virtual void find(const std::string &text, bool forward, bool findNext) = 0;
    // Runs script text in the main frame.
    virtual void runScript(const std::string &script) = 0;
    // A runtime-to-page message ("tessel_v8_callback", "tessel_v8_message")
    // with its argument list.
    virtual void sendToPage(const std::string &name, const juce::var &args) = 0;
    virtual void resize(int width, int height) = 0;
    // The component that shows the page, owned by the view; null for an
    // offscreen view, whose owner draws it.
    virtual juce::Component *component() = 0;

    // Input to an offscreen view, which takes none of the system's, in the
    // engine's event flags (engine_event_flags.h); an onscreen view takes
    // the system's input in its own window and ignores these.
    virtual void mouseMove(int /*x*/, int /*y*/, int /*flags*/, bool /*leaving*/) {}
    // button: 0 left, 1 middle, 2 right.
    virtual void mouseClick(int /*x*/, int /*y*/, int /*flags*/, int /*button*/, bool /*up*/, int /*clicks*/) {}
    virtual void mouseWheel(int /*x*/, int /*y*/, int /*flags*/, int /*dx*/, int /*dy*/) {}
    // type: 0 raw key down, 1 key down, 2 key up, 3 character.
    virtual void key(int /*type*/, int /*flags*/, int /*nativeCode*/, int /*character*/, int /*unmodified*/) {}
    virtual void focus(bool /*focused*/) {}
};

class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    virtual const char *name() const = 0;
    // False for the none road: no view can be made.
    virtual bool available() = 0;
    // A new view, or null when the engine cannot make one. The events
    // outlive the view (the owner frees the view first).
    virtual std::unique_ptr<BrowserView> createView(BrowserViewEvents &events, const ViewOptions &options) = 0;
    // Ends the engine's own threads or processes (at shutdown).
    virtual void shutdown() {}
};

// The engine of this process, chosen on first use: the one the setting
// TESSEL_WEB_ENGINE names ("none", "recording", "webkitgtk"), else WebKitGTK
// when its helper is installed beside the runtime and a display is open,
// else none. Never null.
BrowserEngine &browserEngine();
// Chooses the engine by name from now on ("none", "recording",
// "webkitgtk"); false (nothing changed) for a name that is not one.
bool selectBrowserEngine(const std::string &name);

// The engine's proxy: the text of the proxy preference file, at most 2,047
// characters; empty for none.
std::string proxyPreference();

std::unique_ptr<BrowserEngine> makeNoneEngine();
std::unique_ptr<BrowserEngine> makeRecordingEngine();
std::unique_ptr<BrowserEngine> makeWebKitEngine();

} // namespace tessel::media::web

// The path of the proxy preference file; empty when there is no
// preferences folder.
std::string cef_proxyurl_preffile();
