// The recording engine (media/web/recording_engine.h). It shows nothing and
// reaches no page: an address it loads becomes the view's address at once,
// reported to the owner as an engine would.
#include "media/web/recording_engine.h"

#include <algorithm>

namespace tessel::media::web {

namespace {

// Stands in for a real browser by bookkeeping alone: a request to a view appends one line of text
// to that view's log, and load, back and forward also move through a list of visited addresses and
// call addressChanged before they return. The list here is shared by all views and holds plain
// pointers it does not own; the constructor adds a view and the destructor takes it out, so
// creation order is kept. Callers get the engine from makeRecordingEngine and find its views
// through RecordingView::views.
std::vector<RecordingView *> &liveViews() {
    static std::vector<RecordingView *> views;
    return views;
}

// These words are part of the log text that readers compare against, so selectAll gives
// "selectall" in lower case. A value outside the enumerators falls through the switch to "?".
const char *commandName(EditCommand c) {
    switch (c) {
    case EditCommand::cut: return "cut";
    case EditCommand::copy: return "copy";
    case EditCommand::paste: return "paste";
    case EditCommand::undo: return "undo";
    case EditCommand::redo: return "redo";
    case EditCommand::selectAll: return "selectall";
    }
    return "?";
}

class RecordingEngine : public BrowserEngine {
public:
    const char *name() const override { return "recording"; }
    bool available() override { return true; }
    std::unique_ptr<BrowserView> createView(BrowserViewEvents &events, const ViewOptions &options) override {
        return std::make_unique<RecordingView>(events, options);
    }
};

} // namespace

RecordingView::RecordingView(BrowserViewEvents &events, ViewOptions options)
    : events_(events), options_(std::move(options)) {
    liveViews().push_back(this);
}

RecordingView::~RecordingView() {
    auto &v = liveViews();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Hands out the live list itself, not a copy: making or freeing a view while looping over it
// invalidates the loop's iterators.
const std::vector<RecordingView *> &RecordingView::views() { return liveViews(); }

// history_ is -1 until the first load, which gives the empty address here.
std::string RecordingView::address() const {
    return history_ >= 0 ? visited_[size_t(history_)] : std::string();
}

void RecordingView::load(const std::string &url) {
    log_.push_back("load " + url);
    // Drops the entries ahead of the current one, as a load after going back does in a browser.
    // With a, b visited and history_ 0 after back, loading c cuts the list to a, then makes it a,
    // c with history_ 1. On a new view the size is -1 + 1 = 0.
    visited_.resize(size_t(history_ + 1));
    visited_.push_back(url);
    history_ = int(visited_.size()) - 1;
    // Told last, so an owner that asks address() or canGoBack() from inside the event sees the new
    // state.
    events_.addressChanged(url);
}

void RecordingView::back() {
    log_.push_back("back");
    // The index moves before the event goes out. At the oldest entry only the log line remains,
    // with no event.
    if (canGoBack()) events_.addressChanged(visited_[size_t(--history_)]);
}

void RecordingView::forward() {
    log_.push_back("forward");
    if (canGoForward()) events_.addressChanged(visited_[size_t(++history_)]);
}

void RecordingView::reload() { log_.push_back("reload"); }

void RecordingView::edit(EditCommand command) { log_.push_back(std::string("edit ") + commandName(command)); }

void RecordingView::find(const std::string &text, bool forward, bool findNext) {
    // An empty text ends the search, and the two flags are then left out of the line.
    log_.push_back(text.empty() ? std::string("find stop")
                                : "find " + text + (forward ? " forward" : " backward") + (findNext ? " next" : " new"));
}

void RecordingView::runScript(const std::string &script) { log_.push_back("script " + script); }

void RecordingView::sendToPage(const std::string &name, const juce::var &args) {
    log_.push_back(name + " " + juce::JSON::toString(args, true).toStdString());
}

void RecordingView::resize(int width, int height) {
    log_.push_back("resize " + std::to_string(width) + " " + std::to_string(height));
}

namespace {
// Puts a space before each value, so the result joins straight onto a word: 1, 2, 0 gives " 1 2
// 0".
std::string numbers(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += " " + std::to_string(v);
    return s;
}
} // namespace

void RecordingView::mouseMove(int x, int y, int flags, bool leaving) {
    log_.push_back(std::string(leaving ? "leave" : "move") + numbers({x, y, flags}));
}

void RecordingView::mouseClick(int x, int y, int flags, int button, bool up, int clicks) {
    static const char *const buttons[] = {"left", "middle", "right"};
    // A button number outside 0 to 2 is logged as "left", which keeps the index inside the table.
    log_.push_back("click" + numbers({x, y, flags}) + " " + buttons[button < 0 || button > 2 ? 0 : button] +
                   (up ? " up" : " down") + numbers({clicks}));
}

void RecordingView::mouseWheel(int x, int y, int flags, int dx, int dy) {
    log_.push_back("wheel" + numbers({x, y, flags, dx, dy}));
}

void RecordingView::key(int type, int flags, int nativeCode, int character, int unmodified) {
    log_.push_back("key" + numbers({type, flags, nativeCode, character, unmodified}));
}

void RecordingView::focus(bool focused) { log_.push_back("focus" + numbers({focused ? 1 : 0})); }

std::unique_ptr<BrowserEngine> makeRecordingEngine() { return std::make_unique<RecordingEngine>(); }

} // namespace tessel::media::web
