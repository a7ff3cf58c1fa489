// The WebKitGTK engine. Its views live in the helper program
// "tessel-webhelper" (platform/webkit_helper/), which lies in the runtime's
// support folder (or where the setting TESSEL_WEB_HELPER names) and is
// started on the first view; each view's page is a GtkPlug that its host
// component embeds through XEmbed. The runtime runs no GTK loop of its own:
// the helper has its own process and main loop.
//
// An offscreen view's page lies in an offscreen window of the helper, which
// sends the rectangles of it that change as pixels; the view keeps the
// whole picture and hands it to its owner with each change, and sends its
// owner's input to the helper.
//
// A reading thread takes the helper's lines and hands each to the main
// thread, where the view it names (if it still exists) gets the event; a
// view freed meanwhile is gone from the table, so late events find nothing.
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "app/startup_state.h"
#include "media/web/browser_engine.h"
#include "media/web/page_script.h"
#include "platform/process_channel.h"
#include "tessel/runtime/post.h"

namespace tessel::media::web {

namespace {

using Fields = std::vector<std::string>;

// Tabs divide a line's fields and a newline ends the line, so neither may appear raw inside a
// field. The backslash is doubled too; otherwise a text that really holds a backslash followed by
// t would come back from splitLine as a tab.
std::string lineField(const std::string &field) {
    std::string out;
    for (char c : field) {
        if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// Undoes lineField. The result starts with one empty field, so even an empty line gives a vector
// whose first element exists. Empty fields are kept, so later ones don't shift: "uri", tab, "3",
// tab gives three fields, the last one empty.
Fields splitLine(const std::string &line) {
    Fields out(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') out.emplace_back();
        else if (c == '\\' && i + 1 < line.size()) {
            // Taking the next character here, with the extra step of i, keeps a doubled backslash
            // followed by t as a backslash and a t, not a tab. A single backslash at the very end
            // of the line is kept as it stands.
            char n = line[++i];
            out.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n;
        } else out.back() += c;
    }
    return out;
}

// A setting that exists but is empty counts as not set.
std::string helperPath() {
    if (const char *setting = std::getenv("TESSEL_WEB_HELPER"); setting && *setting) return setting;
    return app::supportFolder() + "/tessel-webhelper";
}

class WebKitEngine;

// The component a view shows: the helper's plug once it is known.
class PlugHost : public juce::Component {
public:
    // Another plug event replaces the embedded window. The bounds are set here as well as in
    // resized(), because the host may have got its size before the plug was known.
    void embed(unsigned long window) {
        plug_ = std::make_unique<juce::XEmbedComponent>(window, true, false);
        addAndMakeVisible(*plug_);
        plug_->setBounds(getLocalBounds());
    }
    void resized() override {
        if (plug_) plug_->setBounds(getLocalBounds());
    }

private:
    std::unique_ptr<juce::XEmbedComponent> plug_;
};

// Stands for one page of the helper, known there by its number. Commands go out through send, and
// events come back through handle. The engine and the events object are borrowed and must outlive
// the view, whose destructor still uses the engine.
class WebKitView : public BrowserView {
public:
    WebKitView(WebKitEngine &engine, int id, BrowserViewEvents &events) : engine_(engine), id_(id), events_(events) {}
    ~WebKitView() override;
    void load(const std::string &url) override { send({"load", url}); }
    void back() override { send({"back"}); }
    void forward() override { send({"forward"}); }
    void reload() override { send({"reload"}); }
    // Answered from the last "loading" event without asking the helper, so both flags are false
    // until the first one arrives.
    bool canGoBack() const override { return canBack_; }
    bool canGoForward() const override { return canForward_; }
    void edit(EditCommand c) override {
        // Indexed by the value of EditCommand, so the names must keep the order of its
        // enumerators, and a new enumerator needs a name here.
        static const char *const names[] = {"Cut", "Copy", "Paste", "Undo", "Redo", "SelectAll"};
        send({"edit", names[int(c)]});
    }
    void find(const std::string &text, bool forward, bool findNext) override {
        send({"find", text, forward ? "1" : "0", findNext ? "1" : "0"});
    }
    void runScript(const std::string &script) override { send({"script", script}); }
    void sendToPage(const std::string &name, const juce::var &args) override {
        runScript(pageDeliveryScript(name, juce::JSON::toString(args, true).toStdString()));
    }
    void resize(int width, int height) override {
        send({"resize", std::to_string(width), std::to_string(height)});
    }
    // An offscreen view has no component: its owner draws the pixels it gets through painted().
    juce::Component *component() override { return onscreen_ ? &host_ : nullptr; }

    void mouseMove(int x, int y, int flags, bool leaving) override {
        send({"mouse", leaving ? "leave" : "move", std::to_string(x), std::to_string(y), std::to_string(flags)});
    }
    void mouseClick(int x, int y, int flags, int button, bool up, int clicks) override {
        send({"mouse", up ? "up" : "down", std::to_string(x), std::to_string(y), std::to_string(flags),
              std::to_string(button), std::to_string(clicks)});
    }
    void mouseWheel(int x, int y, int flags, int dx, int dy) override {
        send({"mouse", "wheel", std::to_string(x), std::to_string(y), std::to_string(flags), std::to_string(dx),
              std::to_string(dy)});
    }
    void key(int type, int flags, int nativeCode, int character, int unmodified) override {
        send({"key", std::to_string(type), std::to_string(flags), std::to_string(nativeCode), std::to_string(character),
              std::to_string(unmodified)});
    }
    void focus(bool focused) override { send({"focus", focused ? "1" : "0"}); }

    void setOnscreen(bool onscreen) { onscreen_ = onscreen; }
    void handle(const Fields &f);

private:
    void send(Fields fields);
    void paint(const Fields &f);

    WebKitEngine &engine_;
    int id_;
    BrowserViewEvents &events_;
    PlugHost host_;
    bool onscreen_ = true;
    bool canBack_ = false, canForward_ = false;
    // An offscreen view's whole picture.
    std::vector<uint8_t> pixels_;
    // The size pixels_ was allocated for. It is 0 by 0 at first, so the first accepted paint
    // allocates the picture.
    int width_ = 0, height_ = 0;
};

// Owns the helper's channel and the reading thread, and keeps borrowed pointers to the views.
// Views and the table are touched on the main thread; the reader only posts calls to it.
class WebKitEngine : public BrowserEngine {
public:
    // The cell is shared with the reader and with every call it posts. Shutdown empties it, so a
    // call that runs later finds null instead of a destroyed engine.
    WebKitEngine() : alive_(std::make_shared<std::atomic<WebKitEngine *>>(this)) {}
    ~WebKitEngine() override { shutdown(); }
    const char *name() const override { return "webkitgtk"; }
    bool available() override {
        const char *display = std::getenv("DISPLAY");
        // Looks for an X display and the helper's file without starting anything. After a failed
        // start or an ended helper the answer stays false.
        return !failed_ && display && *display && juce::File(helperPath()).existsAsFile();
    }
    std::unique_ptr<BrowserView> createView(BrowserViewEvents &events, const ViewOptions &options) override {
        if (failed_ || !start()) return nullptr;
        // Numbers only go up, so a late event for a closed view cannot reach a newer one.
        const int id = nextId_++;
        auto view = std::make_unique<WebKitView>(*this, id, events);
        view->setOnscreen(options.onscreen);
        views_[id] = view.get();
        Fields create{"create", std::to_string(id), std::to_string(options.width), std::to_string(options.height),
                      options.onscreen ? "1" : "0"};
        // The folders vary in number and so come last: every field after the fifth is one folder.
        create.insert(create.end(), options.trustedFolders.begin(), options.trustedFolders.end());
        send(create);
        return view;
    }
    // The order matters. The cell is emptied first so that posted calls do nothing, then the
    // channel is ended and the reader joined, and only then is the descriptor closed, so the
    // reader never reads a number that was closed or given out again.
    void shutdown() override {
        alive_->store(nullptr);
        if (channel_.fd >= 0) platform::channelEnd(channel_.fd);
        if (reader_.joinable()) reader_.join();
        platform::channelClose(channel_.fd);
        channel_.fd = -1;
    }

    // Writes one line: load for view 3 becomes "load", "3" and the address with tabs between and a
    // newline after. Without a running helper the line is dropped.
    void send(const Fields &fields) {
        if (channel_.fd < 0) return;
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + lineField(fields[i]);
        line += '\n';
        // Keeps lines from different threads from mixing in the channel.
        std::lock_guard<std::mutex> hold(writing_);
        platform::channelWrite(channel_.fd, line.data(), line.size());
    }
    void forget(int id) { views_.erase(id); }

private:
    // Starts the helper at most once. A failure is remembered in failed_, so the error is posted
    // once and later views are refused at once.
    bool start() {
        if (channel_.fd >= 0) return true;
        if (failed_) return false;
        if (!platform::spawnWithChannel(helperPath(), {}, &channel_)) {
            failed_ = true;
            error("web views: the WebKitGTK helper %s could not be started", helperPath().c_str());
            return false;
        }
        // The page script and the proxy go out before start() returns, and so ahead of the first
        // "create".
        send({"pagescript", pageScriptText()});
        if (std::string proxy = proxyPreference(); !proxy.empty()) send({"proxy", proxy});
        // The thread gets copies of the descriptor and the shared cell, not the engine itself.
        reader_ = std::thread([fd = channel_.fd, alive = alive_] { readLines(fd, alive); });
        return true;
    }

    static void readLines(int fd, std::shared_ptr<std::atomic<WebKitEngine *>> alive) {
        // Keeps the unfinished tail between reads, since a read may stop inside a line or bring
        // several. "title", tab, "1", tab, "He" followed by "llo" and a newline makes one event.
        std::string pending;
        char buffer[65536];
        for (;;) {
            long n = platform::channelRead(fd, buffer, sizeof buffer);
            if (n <= 0) {
                // The helper ended while the runtime still ran: said once,
                // and no view is made any more.
                juce::MessageManager::callAsync([alive] {
                    // Null after shutdown, so an end the runtime asked for is not reported as a
                    // failure.
                    if (WebKitEngine *e = alive->load()) e->helperEnded();
                });
                break;
            }
            pending.append(buffer, size_t(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                Fields f = splitLine(pending.substr(0, nl));
                pending.erase(0, nl + 1);
                juce::MessageManager::callAsync([alive, f = std::move(f)] {
                    if (WebKitEngine *e = alive->load()) e->handle(f);
                });
            }
        }
    }

    void helperEnded() {
        if (failed_) return;
        failed_ = true;
        error("web views: the WebKitGTK helper ended; no more pages can be shown");
    }

    void handle(const Fields &f) {
        if (f.size() < 2) return;
        // Text that is not a number reads as 0, which no view has, since numbers start at 1.
        auto it = views_.find(std::atoi(f[1].c_str()));
        if (it != views_.end()) it->second->handle(f);
    }

    std::shared_ptr<std::atomic<WebKitEngine *>> alive_;
    platform::ProcessChannel channel_;
    std::thread reader_;
    std::mutex writing_;
    std::map<int, WebKitView *> views_;
    int nextId_ = 1;
    bool failed_ = false;
};

WebKitView::~WebKitView() {
    // Leaves the table before the helper is told to close the page.
    engine_.forget(id_);
    send({"close"});
}

void WebKitView::send(Fields fields) {
    // The number goes in after the command word, where the helper's own lines carry it too.
    fields.insert(fields.begin() + (fields.empty() ? 0 : 1), std::to_string(id_));
    engine_.send(fields);
}

// "paint ID WIDTH HEIGHT X Y W H BASE64": the rectangle's pixel rows.
void WebKitView::paint(const Fields &f) {
    if (f.size() < 9) return;
    const int width = std::atoi(f[2].c_str()), height = std::atoi(f[3].c_str());
    PaintRect r{std::atoi(f[4].c_str()), std::atoi(f[5].c_str()), std::atoi(f[6].c_str()), std::atoi(f[7].c_str())};
    // At the largest size allowed, 16384 by 16384, the picture takes 1 GiB at four bytes a pixel.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return;
    if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > width || r.y + r.height > height) return;
    juce::MemoryOutputStream rows;
    // Four bytes a pixel with no padding: a rectangle of 10 by 5 must decode to exactly 200 bytes,
    // or the whole event is ignored.
    if (!juce::Base64::convertFromBase64(rows, f[8]) || rows.getDataSize() != size_t(r.width) * size_t(r.height) * 4)
        return;
    // A new size starts a new zeroed picture; what this rectangle does not cover stays zero until
    // later paints fill it.
    if (width != width_ || height != height_) {
        pixels_.assign(size_t(width) * size_t(height) * 4, 0);
        width_ = width;
        height_ = height;
    }
    const auto *from = static_cast<const uint8_t *>(rows.getData());
    // Copies row by row because the picture is wider than the rectangle. With a picture 100 wide
    // and a rectangle at 10, 2, row 1 goes to byte (3 * 100 + 10) * 4 = 1240.
    for (int row = 0; row < r.height; ++row)
        std::memcpy(pixels_.data() + (size_t(r.y + row) * size_t(width) + size_t(r.x)) * 4,
                    from + size_t(row) * size_t(r.width) * 4, size_t(r.width) * 4);
    events_.painted(pixels_.data(), width_, height_, {r});
}

void WebKitView::handle(const Fields &f) {
    const std::string &what = f[0];
    // A field the line lacks reads as empty text. The empty string is static because a reference
    // to it is returned.
    auto at = [&](size_t i) -> const std::string & {
        static const std::string none;
        return i < f.size() ? f[i] : none;
    };
    if (what == "paint") {
        paint(f);
    } else if (what == "plug") {
        host_.embed(std::strtoul(at(2).c_str(), nullptr, 10));
    } else if (what == "title") {
        events_.titleChanged(at(2));
    } else if (what == "uri") {
        events_.addressChanged(at(2));
    } else if (what == "loading") {
        // Stored before the owner is told, so canGoBack() asked from inside the callback already
        // gives the new answer.
        canBack_ = at(3) == "1";
        canForward_ = at(4) == "1";
        events_.loadingChanged(at(2) == "1", canBack_, canForward_);
    } else if (what == "scheme") {
        events_.schemeRequested(at(2), at(3));
    } else if (what == "message") {
        juce::var m = juce::JSON::parse(juce::String::fromUTF8(at(3).c_str()));
        // A message without a text "name", or one that is not valid JSON, is dropped.
        if (m.getProperty("name", {}).isString())
            events_.pageMessage(at(2), m.getProperty("name", {}).toString().toStdString(), m.getProperty("args", {}));
    } else if (what == "drag") {
        // The engine passes on only lines of two fields or more, so this range is valid and may be
        // empty.
        events_.filesDragged(Fields(f.begin() + 2, f.end()));
    } else if (what == "popup") {
        events_.popupRequested(at(2));
    } else if (what == "dialog") {
        const std::string dialog = at(2);
        // The answer may come after the view is gone, so the callback keeps the engine and the two
        // numbers instead of the view. The engine must still exist when it is called.
        WebKitEngine *engine = &engine_;
        std::string id = std::to_string(id_);
        events_.scriptDialog(at(3) == "confirm", at(4), [engine, id, dialog](bool ok) {
            engine->send({"dialogreply", id, dialog, ok ? "1" : "0"});
        });
    }
}

} // namespace

std::unique_ptr<BrowserEngine> makeWebKitEngine() { return std::make_unique<WebKitEngine>(); }

} // namespace tessel::media::web
