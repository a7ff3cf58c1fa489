// The application object `tesselapplication` of the runtime's own object
// model. Its messages are direct calls: "run" (a nested event loop), "quit"
// (end the innermost nested loop, or the application) and "notify" (it is
// attached to `tessel`, whose "eventinterval" it follows). The event window
// is a listener on the toolkit's message loop rather than a native window:
// on this system the font chooser needs no window of its own, only a place
// in the loop from which to open.
#include "app/application_object.h"

#include <atomic>
#include <fcntl.h>
#include <unistd.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/preferences_internal.h"
#include "app/tessel_object.h"
#include "kernel/main_thread_pump.h"
#include "tessel/app/main.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::app {

namespace {

struct NumberedMessage : juce::Message {
    explicit NumberedMessage(int32_t n) : number(n) {}
    int32_t number;
};

std::atomic<void (*)()> fontChooserOpener{nullptr};

class EventWindow final : public juce::MessageListener {
public:
    void handleMessage(const juce::Message &m) override {
        auto *numbered = dynamic_cast<const NumberedMessage *>(&m);
        if (!numbered || numbered->number != kOpenFontChooserMessage) return;
        if (auto open = fontChooserOpener.load(std::memory_order_acquire)) open();
    }
};

struct ApplicationObject {
    t_object ob;
    int32_t runDepth;
    kernel::MainThreadEventHandler *pump;
    EventWindow *window;
};

t_class *applicationClass = nullptr;
// Requests from other threads read the instance: it is published after it
// is complete and cleared before it is freed.
std::atomic<ApplicationObject *> theApplication{nullptr};

#if JUCE_LINUX
// The toolkit's loop looks for its quit only after a pass that dispatched
// something. A pass in which a nested loop ran (a save question of the
// windows the quit closed) can report nothing, and the loop then sleeps
// until the next event; once the quit is posted no message can be posted to
// wake it. A byte on a descriptor of the loop's own wakes it for one pass.
struct QuitWaker {
    int fds[2] = {-1, -1};
    QuitWaker() {
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
        juce::LinuxEventLoop::registerFdCallback(fds[0], [](int fd) {
            char byte;
            while (::read(fd, &byte, 1) > 0) {
            }
        });
    }
    void wake() const {
        if (fds[1] < 0) return;
        const char byte = 1;
        [[maybe_unused]] auto written = ::write(fds[1], &byte, 1);
    }
};
#endif

void defaultToolkitQuit() {
    juce::JUCEApplicationBase::quit();
#if JUCE_LINUX
    static QuitWaker waker;
    waker.wake();
#endif
}
std::atomic<void (*)()> toolkitQuit{defaultToolkitQuit};

void copyEventInterval(ApplicationObject *x) {
    t_tessel *t = tesselObject();
    if (t && x->pump) x->pump->setSpacing(double(object_attr_getlong(t, gensym("eventinterval"))));
}

void makeEventWindow(ApplicationObject *x) {
    if (!x->window) x->window = new EventWindow;
}

void *applicationNew() {
    auto *x = static_cast<ApplicationObject *>(object_alloc(applicationClass));
    if (!x) return nullptr;
    x->runDepth = 0;
    gensym("tesselapplication")->s_thing = x;
    if (t_tessel *t = tesselObject()) object_attach_byptr(x, t);
    x->pump = new kernel::MainThreadEventHandler;
    return x;
}

void *applicationFree(ApplicationObject *x) {
    if (t_tessel *t = tesselObject()) object_detach_byptr(x, t);
    if (gensym("tesselapplication")->s_thing == x) gensym("tesselapplication")->s_thing = nullptr;
    delete x->pump;
    x->pump = nullptr;
    return nullptr;
}

// A nested event loop: it runs until a "quit" takes the depth below the
// one it started at, or the toolkit quits. It leaves the depth as "quit"
// made it.
t_max_err applicationRun(ApplicationObject *x) {
    int32_t mine = ++x->runDepth;
    auto *mm = juce::MessageManager::getInstance();
    for (;;) {
        if (!mm->runDispatchLoopUntil(10)) break;
        if (x->runDepth != mine) break;
    }
    return 0;
}

t_max_err applicationQuit(ApplicationObject *x, t_atom_long request) {
    if (x->runDepth > 0) {
        --x->runDepth; // the innermost loop ends at its next check
    } else if (request != 0) {
        if (auto quit = toolkitQuit.load()) quit();
    }
    return 0;
}

t_max_err applicationNotify(ApplicationObject *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (msg != gensym("attr_modified") || sender != tesselObject() || !data) return 0;
    auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
    if (name != gensym("eventinterval")) return 0;
    copyEventInterval(x);
    makeEventWindow(x);
    return 0;
}

void initApplicationClass() {
    if (applicationClass) return;
    gensym("tessel");
    gensym("eventinterval");
    t_class *c = class_new("tesselapplication", reinterpret_cast<method>(applicationNew),
                           reinterpret_cast<method>(applicationFree), int32_t(sizeof(ApplicationObject)), nullptr,
                           0);
    class_addmethod(c, reinterpret_cast<method>(applicationRun), "run", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(applicationQuit), "quit", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(applicationNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    applicationClass = c;
}

} // namespace

void postEventWindowMessage(int32_t number) {
    ApplicationObject *x = theApplication.load(std::memory_order_acquire);
    if (x && x->window) x->window->postMessage(new NumberedMessage(number));
}

bool eventWindowExists() {
    ApplicationObject *x = theApplication.load(std::memory_order_acquire);
    return x && x->window;
}

void setFontChooserOpener(void (*open)()) { fontChooserOpener.store(open, std::memory_order_release); }

t_object *applicationObject() { return reinterpret_cast<t_object *>(theApplication.load(std::memory_order_acquire)); }

kernel::MainThreadEventHandler *applicationPump() {
    ApplicationObject *x = theApplication.load(std::memory_order_acquire);
    return x ? x->pump : nullptr;
}

int32_t applicationRunDepth() {
    ApplicationObject *x = theApplication.load(std::memory_order_acquire);
    return x ? x->runDepth : 0;
}

void createApplicationObject() {
    if (theApplication.load()) return;
    initApplicationClass();
    auto *x = static_cast<ApplicationObject *>(applicationNew());
    if (!x) return;
    copyEventInterval(x);
    makeEventWindow(x);
    theApplication.store(x, std::memory_order_release);
    applyRefreshRate();
    x->pump->startupRequest(); // redraw, then the queue
}

void freeApplicationObject() {
    ApplicationObject *x = theApplication.exchange(nullptr, std::memory_order_acq_rel);
    if (!x) return;
    delete x->window;
    x->window = nullptr;
    freeobject(&x->ob);
}

void setToolkitQuit(void (*quit)()) { toolkitQuit.store(quit ? quit : defaultToolkitQuit); }

void eventwindow_wake() {
    if (theApplication.load(std::memory_order_acquire)) kernel::pumpRaiseScheduler();
}

} // namespace tessel::app

void main_createappobject(void) { tessel::app::createApplicationObject(); }

float main_get_screenscale(void) {
    // The toolkit keeps the user's scale of logical pixels for each display:
    // the logical pixels per inch against the 96 of an unscaled screen.
    if (!juce::MessageManager::getInstanceWithoutCreating()) return 1.0f;
    const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return d && d->scale > 0 ? float(d->scale) : 1.0f;
}
