// The program entry and the toolkit's application object. The entry claims
// the single instance (a second launch on the same display hands its
// arguments to the running one, says so and ends), then hands control to the
// toolkit, which calls initialise:
// the processor test, the runtime's start-up order, the application object
// and its pump, the command-line files, and the deferred menu-bar check.
// The toolkit calls shutdown once its message loop has ended.
//
// The debugger output (standard error with TESSEL_DEBUG_OUTPUT=1) gets
// "Tessel <version> started" when the start is over and "Tessel stopping" as
// shutdown begins; the console shows neither.
//
// Before anything else the entry makes the window-manager names the toolkit
// only looks up (platform/window_manager_atoms.h). initialise also puts the
// support folder first in PATH. Quitting always goes through
// application_tryquit (app/quit.cpp), which asks the window class to close
// every window and then ends the innermost nested loop or the message loop;
// shutdown frees the application object and runs runtime_shutdown. SIGINT and
// SIGTERM are the system's quit requests.
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "app/application_object.h"
#include "app/command_line.h"
#include "app/instance_handover.h"
#include "app/startup_state.h"
#include "app/tessel_object.h"
#include "app/window_list.h"
#include "inspector/console/console_entry.h"
#include "kernel/toolkit_text.h"
#include "platform/display_identity.h"
#include "platform/module.h"
#include "platform/special_folders.h"
#include "platform/window_manager_atoms.h"
#include "tessel/app/main.h"
#include "tessel/app/runtime.h"
#include "tessel/kernel/atom.h"
#include "tessel/media/browser_engine.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

std::atomic<bool> quitSignalled{false};
void onQuitSignal(int) { quitSignalled.store(true); }

bool hasSse2() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse2");
#else
    return true; // the instructions the runtime needs are part of this processor's base set
#endif
}

void *ensureMenuBarLater(void *, t_symbol *, int16_t, t_atom *) {
    ensureMenuBar();
    return nullptr;
}

class TesselApplication final : public juce::JUCEApplication, public juce::FocusChangeListener, private juce::Timer {
public:
    const juce::String getApplicationName() override { return tessel::kernel::toolkitText(applicationPath().c_str()); }
    const juce::String getApplicationVersion() override { return "6.0"; }

    // The entry has already settled which instance runs (the toolkit's own
    // lock cannot hand arguments over on this system); only the support
    // folder and the browser engine are left to do here.
    bool moreThanOneInstanceAllowed() override {
        prependSupportFolderToPath();
        isBrowserSubprocess = cef_startup() >= 0;
        return true;
    }

    void initialise(const juce::String &) override {
        if (isBrowserSubprocess) {
            quit();
            return;
        }
        juce::Desktop::getInstance().addFocusChangeListener(this);
        if (!hasSse2()) {
            juce::NativeMessageBox::showMessageBox(juce::MessageBoxIconType::WarningIcon, "Error!",
                                                   "Tessel requires a processor that supports SSE2 instructions.");
            quit();
            return;
        }
        std::vector<std::string> arguments;
        for (const juce::String &a : getCommandLineParameterArray()) arguments.push_back(a.toStdString());
        setCommandLineText(arguments);
        // Posts go to standard output too: a run without a display shows
        // them there, as does one started from a shell.
        inspector::setConsoleEcho(stdout);
        runtimeStarted = true;
        runtime_startup();
        // The browser engine is looked for once the kernel runs, so that a
        // run without one says so at start.
        cef_loadlibrary();
        main_createappobject();
        openCommandLine(arguments);
        defer_low(nullptr, reinterpret_cast<method>(ensureMenuBarLater), nullptr, 0, nullptr);
        // Later launches' files, moved to the main thread.
        deliverHandOvers([](HandedOver h) {
            juce::MessageManager::callAsync([h] { openCommandLine(h.arguments, h.folder); });
        });
        // A line for the debugger output only (the console's texts are the
        // runtime's own): the smoke test and anyone watching a launch from a
        // shell learn from it that the start is over.
        cpost("Tessel %s started\n", getApplicationVersion().toRawUTF8());
        std::signal(SIGINT, onQuitSignal);
        std::signal(SIGTERM, onQuitSignal);
        startTimer(50);
    }

    void shutdown() override {
        stopTimer();
        juce::Desktop::getInstance().removeFocusChangeListener(this);
        releaseInstance();
        cpost("Tessel stopping\n");
        cef_shutdown_if_loaded();
        freeApplicationObject();
        if (runtimeStarted) runtime_shutdown();
        inspector::setConsoleEcho(nullptr);
    }

    void anotherInstanceStarted(const juce::String &) override {}

    void systemRequestedQuit() override {
        if (t_tessel *t = tesselObject()) typedmess(&t->ob, gensym("quit"), 0, nullptr);
        else quit();
    }

    void unhandledException(const std::exception *, const juce::String &, int) override {}

    // Each change between foreground and background is told once to every
    // top-level patcher window, the last first. The window's assoc (its
    // view) answers "processactive", showing or hiding its temporary
    // windows; the window object itself does not know the message.
    void globalFocusChanged(juce::Component *) override {
        bool foreground = juce::Process::isForegroundProcess();
        if (foreground == !inBackground) return;
        inBackground = !foreground;
        std::vector<t_object *> views;
        forEachWindowObject([&](t_object *w) {
            if (auto *assoc = w ? static_cast<t_object *>(object_attr_getobj(w, gensym("assoc"))) : nullptr)
                views.push_back(assoc);
        });
        // A direct call: the view takes the flag as a long.
        void *flag = reinterpret_cast<void *>(t_atom_long(foreground ? 1 : 0));
        for (auto it = views.rbegin(); it != views.rend(); ++it) object_method(*it, gensym("processactive"), flag);
    }

private:
    // SIGINT and SIGTERM are the system's quit requests here.
    void timerCallback() override {
        if (quitSignalled.exchange(false)) systemRequestedQuit();
    }

    bool inBackground = false;
    bool runtimeStarted = false;
    bool isBrowserSubprocess = false;
};

juce::JUCEApplicationBase *createApplication() { return new TesselApplication; }

} // namespace

} // namespace tessel::app

using namespace tessel::app;

int tessel_application_main(int argc, const char *argv[]) {
    tessel::platform::ensureWindowManagerAtoms();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    HandedOver mine{tessel::platform::currentFolder(), arguments};
    switch (claimInstance(applicationPath(), mine)) {
    case InstanceRole::HandedOn: {
        const std::string display = tessel::platform::displayIdentity();
        printf("Tessel: the arguments went to the instance already running on %s\n",
               display.empty() ? "this machine" : ("display " + display).c_str());
        return 0;
    }
    case InstanceRole::Failed:
        fprintf(stderr, "Tessel: another instance is running but did not take the arguments\n");
        return 1;
    case InstanceRole::First: break;
    }
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main(argc, argv);
}
