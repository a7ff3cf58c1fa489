// The audio-engine library. It is loaded from the support folder beside the
// executable by its full path (an intercepted dlopen, as under the address
// sanitizer, would not search our run path), then by its bare name; without
// it start-up posts the message and goes on. It stays loaded until the very
// end of shutdown, after the plug-ins that import from it are gone.
#include "app/audio_engine.h"

#include "app/startup_state.h"

#include "platform/module.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {
platform::Module *engine = nullptr;
}

void loadAudioEngine() {
    if (engine) return;
    const std::string &support = supportFolder();
    if (!support.empty()) engine = platform::loadModule((support + "/libTesselAudio.so").c_str());
    if (!engine) engine = platform::loadModule("libTesselAudio.so");
    if (!engine) {
        post("unable to load TesselAudio.dll!");
        return;
    }
    if (auto start = reinterpret_cast<void (*)()>(platform::findSymbol(engine, "z_sysinit"))) start();
}

void freeAudioEngine() {
    platform::unloadModule(engine);
    engine = nullptr;
}

bool audioEngineLoaded() { return engine != nullptr; }

} // namespace tessel::app
