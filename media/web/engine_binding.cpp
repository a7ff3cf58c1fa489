// The engine's binding and start-up: the load-once state every user goes
// through, and the process's engine chosen from the setting or from what is
// installed. The WebKitGTK engine runs in a helper program of its own, so
// this process is never one of the engine's sub-processes: cef_startup
// answers -1.
//
// The proxy preference is the file "proxyurl.pref" of the preferences
// folder (the preference "tesselurlproxyname" reads the same file): its
// text, cut to 2,047 characters, is the engine's proxy; none when the file
// is missing or empty.
#include <cstdlib>
#include <memory>

#include "media/web/browser_engine.h"
#include "tessel/media/browser_engine.h"
#include "app/preferences_folder.h"
#include "tessel/runtime/post.h"

#include <fstream>

namespace tessel::media::web {

namespace {

struct EngineState {
    bool tried = false;
    std::unique_ptr<BrowserEngine> engine;
};

EngineState &state() {
    static EngineState s;
    return s;
}

std::unique_ptr<BrowserEngine> engineNamed(const std::string &name) {
    if (name == "none") return makeNoneEngine();
    if (name == "recording") return makeRecordingEngine();
    if (name == "webkitgtk") return makeWebKitEngine();
    return nullptr;
}

class NoneEngine : public BrowserEngine {
public:
    const char *name() const override { return "none"; }
    bool available() override { return false; }
    std::unique_ptr<BrowserView> createView(BrowserViewEvents &, const ViewOptions &) override { return nullptr; }
};

void chooseOnce() {
    EngineState &s = state();
    if (s.tried) return;
    s.tried = true;
    const char *setting = std::getenv("TESSEL_WEB_ENGINE");
    if (setting && *setting) s.engine = engineNamed(setting);
    if (!s.engine) {
        s.engine = makeWebKitEngine();
        if (!s.engine->available()) s.engine = makeNoneEngine();
    }
    // Said once per run, so that a patch whose web views fail tells why.
    if (!s.engine->available()) post("web views: no browser engine here (WebKitGTK helper not found or no display)");
}

} // namespace

std::unique_ptr<BrowserEngine> makeNoneEngine() { return std::make_unique<NoneEngine>(); }

BrowserEngine &browserEngine() {
    chooseOnce();
    return *state().engine;
}

bool selectBrowserEngine(const std::string &name) {
    auto e = engineNamed(name);
    if (!e) return false;
    EngineState &s = state();
    if (s.engine) s.engine->shutdown();
    s.tried = true;
    s.engine = std::move(e);
    return true;
}

std::string proxyPreference() {
    std::string path = cef_proxyurl_preffile();
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    char buf[2048];
    in.read(buf, 2047);
    return std::string(buf, size_t(in.gcount()));
}

} // namespace tessel::media::web

using tessel::media::web::browserEngine;

std::string cef_proxyurl_preffile() {
    std::string folder = tessel::app::preferencesFolderPath(nullptr, false);
    return folder.empty() ? std::string() : folder + "/proxyurl.pref";
}

void cef_loadlibrary(void) { (void)browserEngine(); }

bool cef_isavailable(void) { return browserEngine().available(); }

// Runs before the kernel exists, so it looks for nothing: the engine is
// found by the first call after the start-up (the application makes one, so
// that the none road is told once at start).
int32_t cef_startup(void) { return -1; }

long cef_shutdown_if_loaded(void) {
    auto &s = tessel::media::web::state();
    if (s.engine) s.engine->shutdown();
    return 0;
}
