// The TesselRT application object: the toolkit drives it from the program
// entry through the message loop. It starts the runtime, reports on the
// console and quits cleanly on the system's request or on SIGINT/SIGTERM.
#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

#include "inspector/console_entry.h"
#include "kernel/main_thread_pump.h"
#include "tessel/app/runtime.h"
#include "tessel/runtime/post.h"

namespace {

std::atomic<bool> quitRequested{false};

void onQuitSignal(int) { quitRequested.store(true); }

class TesselApplication final : public juce::JUCEApplicationBase, private juce::Timer {
public:
    const juce::String getApplicationName() override { return "Tessel"; }
    const juce::String getApplicationVersion() override { return "6.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String &) override {
        // Without a console window yet, entries are echoed to standard output.
        tessel::inspector::setConsoleEcho(stdout);
        runtimeStarted = true;
        runtime_startup();
        // The main-thread pump serves the queue, the redraws and the
        // scheduler from here on; its first request serves what is waiting.
        pump = std::make_unique<tessel::kernel::MainThreadEventHandler>();
        pump->startupRequest();
        post("Tessel %s started", getApplicationVersion().toRawUTF8());
        std::signal(SIGINT, onQuitSignal);
        std::signal(SIGTERM, onQuitSignal);
        startTimer(50);
    }

    void shutdown() override {
        stopTimer();
        post("Tessel stopping");
        pump.reset();
        if (runtimeStarted) runtime_shutdown();
        tessel::inspector::setConsoleEcho(nullptr);
    }

    void anotherInstanceStarted(const juce::String &) override {}
    void systemRequestedQuit() override { quit(); }
    void suspended() override {}
    void resumed() override {}
    void unhandledException(const std::exception *, const juce::String &, int) override {}

private:
    void timerCallback() override {
        if (quitRequested.load()) {
            stopTimer();
            systemRequestedQuit();
        }
    }

    bool runtimeStarted = false;
    std::unique_ptr<tessel::kernel::MainThreadEventHandler> pump;
};

juce::JUCEApplicationBase *createApplication() { return new TesselApplication; }

} // namespace

int tessel_application_main(int argc, const char *argv[]) {
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main(argc, argv);
}
