// The client of one web view: it owns the engine's view, turns the engine's
// events into messages to its owner (the `jweb` box, or none for a browser
// surface object) and carries out the page's calls on the `tessel` object.
// Main thread only: the engine brings its events there (browser_engine.h).
//
// The trust rule: only a page of a trusted folder (page_trust.h) reaches the
// owner through a custom scheme or a page call; any other page's requests
// are dropped (a note goes to the debugger output).
#pragma once

#include <memory>
#include <string>

#include "media/web/browser_engine.h"
#include "media/web/render_handler.h"
#include "tessel/kernel/types.h"

namespace tessel::media::web {

class WebClient : public BrowserViewEvents {
public:
    // owner and renderHandler may be null; an offscreen view's pixels go
    // to the render handler.
    WebClient(t_object *owner, std::shared_ptr<RenderHandler> renderHandler);
    ~WebClient() override;

    // Makes the view for the address (sized from the owner's box, onscreen
    // or not by its "rendermode"; without an owner offscreen, sized as the
    // render handler says or 360 by 240), or loads the address into the
    // view made already. Nothing when the engine cannot make a view.
    void createBrowser(const std::string &url);
    BrowserView *view() const { return view_.get(); }
    bool canGoBack() const { return view_ && view_->canGoBack(); }
    bool canGoForward() const { return view_ && view_->canGoForward(); }
    void find(const std::string &text, bool forward, bool findNext);
    void closeBrowser();
    // The view takes the size the render handler answers.
    void wasResized();
    // "tessel_v8_callback" (the page keeps the callback) and
    // "tessel_v8_message" to the page: id, flag or name, then the atoms.
    void sendCallback(long id, long count, const t_atom *atoms);
    void sendMessage(long id, const char *name, long count, const t_atom *atoms);
    // After this the client sends its owner nothing.
    void detachOwner() { owner_ = nullptr; }

    // BrowserViewEvents
    void titleChanged(const std::string &title) override;
    void addressChanged(const std::string &url) override;
    void popupRequested(const std::string &url) override;
    void schemeRequested(const std::string &pageUrl, const std::string &url) override;
    void pageMessage(const std::string &pageUrl, const std::string &name, const juce::var &args) override;
    void filesDragged(const std::vector<std::string> &paths) override;
    void scriptDialog(bool confirm, const std::string &text, std::function<void(bool)> answer) override;
    void painted(const uint8_t *pixels, int width, int height, const std::vector<PaintRect> &dirty) override;

private:
    void dispatch(const std::string &name, const juce::var &args);
    void reply(int id, const juce::var &value);

    t_object *owner_;
    std::shared_ptr<RenderHandler> renderHandler_;
    std::unique_ptr<BrowserView> view_;
};

// The text of what was last dragged over any web view: a JSON array of
// {"kind", "path"} objects; empty at start.
std::string &draggedFilesJSON();
// The file list text of chosen files or folders, as the dialogs answer it.
std::string fileListText(const std::vector<std::pair<bool, std::string>> &folderAndPath);
// The JSON string body of a text (quotes and backslashes escaped, control
// characters as \u escapes, UTF-8 kept).
std::string jsonEscaped(const std::string &text);

} // namespace tessel::media::web
