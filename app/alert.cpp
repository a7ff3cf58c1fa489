// Alerts: the record is filled (texts cut at their field's length, on a
// character boundary), shown modally on the main thread through the
// toolkit's alert window, and its result returned. Texts raised on other
// threads wait, one at a time, for the main thread. With an answerer in
// place (tests) it answers; without a display the alert is logged and
// answered as if closed.
//
// The window is centred on the active patcher window (main_get_frame: the
// native window the active window object answers to "getsyswind") when there
// is one; an ampersand in a button text marks its key; Escape closes it
// without a button, which answers the last button pressed (-1 before any).
// ouchstring from another thread leaves its text, under a lock, for the main
// thread; while one waits, others are dropped. The test main installs
// logAlert, which posts each alert to the console as an error.
#include "app/alert.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <mutex>

#include "kernel/toolkit_text.h"
#include "platform/c_locale.h"
#include "tessel/app/main.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/thread.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

constexpr size_t kButtonField = 128;
constexpr size_t kTextField = 512;
constexpr size_t kPendingField = 256;

std::mutex answererLock;
AlertAnswerer theAnswerer;

std::atomic<bool> noCancel{false};
std::atomic<bool> showing{false};
std::atomic<int16_t> lastResult{-1};

// One text from another thread waits for the main thread; the lock keeps
// a second thread from writing it while the main thread reads it.
std::mutex pendingLock;
std::string pendingText;

// At most field - 1 bytes, never ending inside a character.
std::string cut(const char *text, size_t field) {
    std::string s = text ? text : "";
    if (s.size() < field) return s;
    size_t n = field - 1;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

std::string format(const char *fmt, va_list ap, size_t limit) {
    std::string buf(limit + 1, '\0');
    platform::formatInCLocale(buf.data(), buf.size(), fmt ? fmt : "", ap);
    buf.resize(strlen(buf.c_str()));
    return buf;
}

// The text without its ampersands, and the key an ampersand marks.
juce::String visibleText(const std::string &text, juce::juce_wchar *key) {
    juce::String t = tessel::kernel::toolkitText(text.c_str());
    *key = 0;
    int amp = t.indexOfChar('&');
    if (amp >= 0 && amp + 1 < t.length()) *key = juce::CharacterFunctions::toLowerCase(t[amp + 1]);
    return t.removeCharacters("&");
}

bool displayAvailable() {
    const char *display = getenv("DISPLAY");
    if (!display || !*display) return false;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

int runDialog(const AlertRecord &r) {
    juce::AlertWindow w("Tessel", tessel::kernel::toolkitText(r.message.c_str()), juce::MessageBoxIconType::NoIcon);
    if (!r.explanation.empty()) w.addTextBlock(tessel::kernel::toolkitText(r.explanation.c_str()));
    for (int i = 0; i < 3; ++i) {
        if (r.buttons[i].empty()) continue;
        juce::juce_wchar key = 0;
        juce::String text = visibleText(r.buttons[i], &key);
        juce::KeyPress first = i == 0 ? juce::KeyPress(juce::KeyPress::returnKey) : juce::KeyPress();
        w.addButton(text, i + 1, key ? juce::KeyPress(int(key)) : first, key && i == 0 ? first : juce::KeyPress());
        if (!r.enabled[i])
            for (juce::Component *child : w.getChildren())
                if (auto *b = dynamic_cast<juce::Button *>(child); b && b->getButtonText() == text) b->setEnabled(false);
    }
    w.setEscapeKeyCancels(true); // the close box: no button
    // Centred on the active patcher window when there is one.
    if (void *frame = main_get_frame())
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (juce::Component *c = juce::Desktop::getInstance().getComponent(i); c && c->getWindowHandle() == frame) {
                w.centreAroundComponent(c, w.getWidth(), w.getHeight());
                break;
            }
    return w.runModalLoop();
}

// The dialog runs on the main thread only: a caller on another thread waits
// while the main thread shows it.
int onMainThread(const AlertRecord &r) {
    if (systhread_ismainthread()) return runDialog(r);
    struct Call {
        const AlertRecord *record;
        int answer;
    } call{&r, 0};
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void *p) -> void * {
            auto *c = static_cast<Call *>(p);
            c->answer = runDialog(*c->record);
            return nullptr;
        },
        &call);
    return call.answer;
}

// Shows the record on the main thread and keeps the last button's result.
int16_t show(const AlertRecord &r) {
    showing.store(true);
    int answer = 0;
    AlertAnswerer answerer;
    {
        std::lock_guard<std::mutex> g(answererLock);
        answerer = theAnswerer;
    }
    if (answerer) answer = answerer(r);
    else if (displayAvailable()) answer = onMainThread(r);
    else answer = logAlert(r);
    if (answer >= 1 && answer <= 3) lastResult.store(int16_t(answer));
    noCancel.store(false);
    showing.store(false);
    return lastResult.load();
}

int16_t showOk(const std::string &message) {
    AlertRecord r;
    r.message = message;
    r.buttons[0] = "OK";
    return show(r);
}

void *showPending(void *, t_symbol *, int16_t, t_atom *) {
    std::string text;
    {
        std::lock_guard<std::mutex> g(pendingLock);
        text.swap(pendingText);
    }
    if (!text.empty()) showOk(text); // already formatted: shown as it is
    return nullptr;
}

} // namespace

AlertAnswerer setAlertAnswerer(AlertAnswerer answerer) {
    std::lock_guard<std::mutex> g(answererLock);
    std::swap(theAnswerer, answerer);
    return answerer;
}

int logAlert(const AlertRecord &r) {
    object_error_obtrusive(nullptr, "%s", r.message.c_str());
    if (!r.explanation.empty()) post("%s", r.explanation.c_str());
    std::string buttons;
    for (const std::string &b : r.buttons)
        if (!b.empty()) buttons += (buttons.empty() ? "" : " / ") + b;
    cpost("alert closed without a button: [%s]\n", buttons.c_str());
    return 0;
}

bool alertShowing() { return showing.load(); }

} // namespace tessel::app

using namespace tessel::app;

int16_t advise_dialog(const char *message, const char *explanation, const char *button1, const char *button2,
                      const char *button3, int16_t button1enabled) {
    AlertRecord r;
    r.message = cut(message, kTextField);
    r.explanation = cut(explanation, kTextField);
    r.buttons[0] = cut(button1, kButtonField);
    r.buttons[1] = cut(button2, kButtonField);
    if (!noCancel.load()) r.buttons[2] = cut(button3, kButtonField);
    r.enabled[0] = button1enabled != 0;
    return show(r);
}

int16_t advise(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = format(fmt, ap, 255);
    va_end(ap);
    return advise_dialog(text.c_str(), nullptr, "Yes", "No", "Cancel", 1);
}

int16_t wind_advise(t_object *, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = format(fmt, ap, 2047);
    va_end(ap);
    return advise_dialog(text.c_str(), nullptr, "&Save", "Do&n't Save", "Cancel", 1);
}

void wind_nocancel(void) { noCancel.store(true); }

void tessel::app::clearAlertNoCancel() { noCancel.store(false); }

int16_t advise_explain(const char *message, const char *explanation, const char *button1, const char *button2,
                       const char *button3) {
    return advise_dialog(message, explanation, button1, button2, button3, 1);
}

int16_t wind_advise_explain(t_object *, const char *message, const char *explanation, const char *button1,
                            const char *button2, const char *button3) {
    return advise_dialog(message, explanation, button1, button2, button3, 1);
}

void ouchstring(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    tessel::app::ouchstringv(fmt, ap);
    va_end(ap);
}

void tessel::app::ouchstringv(const char *fmt, va_list ap) {
    std::string text = format(fmt, ap, 255);
    if (systhread_ismainthread()) {
        showOk(text);
        return;
    }
    {
        std::lock_guard<std::mutex> g(pendingLock);
        if (!pendingText.empty()) return; // one is waiting: this one is lost
        pendingText = text.empty() ? std::string(" ") : text;
    }
    defer_low(nullptr, reinterpret_cast<method>(showPending), nullptr, 0, nullptr);
}
