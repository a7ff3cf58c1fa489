// The recording engine: its views keep a log of what they were asked
// (loads, finds, edits, scripts, messages to the page, sizes) and let a test
// play the engine's and the page's part through the views' events: titles,
// addresses, popups, drags, scheme requests, page calls and dialogs.
#pragma once

#include <string>
#include <vector>

#include "media/web/browser_engine.h"

namespace tessel::media::web {

class RecordingView : public BrowserView {
public:
    RecordingView(BrowserViewEvents &events, ViewOptions options);
    ~RecordingView() override;

    void load(const std::string &url) override;
    void back() override;
    void forward() override;
    void reload() override;
    bool canGoBack() const override { return history_ > 0; }
    bool canGoForward() const override { return history_ + 1 < int(visited_.size()); }
    void edit(EditCommand command) override;
    void find(const std::string &text, bool forward, bool findNext) override;
    void runScript(const std::string &script) override;
    void sendToPage(const std::string &name, const juce::var &args) override;
    void resize(int width, int height) override;
    juce::Component *component() override { return nullptr; }
    void mouseMove(int x, int y, int flags, bool leaving) override;
    void mouseClick(int x, int y, int flags, int button, bool up, int clicks) override;
    void mouseWheel(int x, int y, int flags, int dx, int dy) override;
    void key(int type, int flags, int nativeCode, int character, int unmodified) override;
    void focus(bool focused) override;

    // One line per request, e.g. "load file:///a.html", "find x forward new",
    // "edit copy", "script 1+1", "resize 320 240", "click 10 -3 16 left
    // down 1", "move 1 2 0", "wheel 0 0 0 0 -10", "key 1 8 65 97 65",
    // "focus 1", and for a message to the page its name and the JSON text
    // of its arguments.
    const std::vector<std::string> &log() const { return log_; }
    const ViewOptions &options() const { return options_; }
    BrowserViewEvents &events() { return events_; }
    // The address the view shows (the last one loaded).
    std::string address() const;

    // Every view made and not yet freed, oldest first.
    static const std::vector<RecordingView *> &views();

private:
    BrowserViewEvents &events_;
    ViewOptions options_;
    std::vector<std::string> log_;
    std::vector<std::string> visited_;
    int history_ = -1;
};

} // namespace tessel::media::web
