// Process watchers: a nobox object whose thread looks every 100 ms whether
// its process still runs, and calls its callback on that thread once the
// process has ended. Freeing the watcher raises the stop flag and joins the
// thread; the thread checks the flag every 10 ms, so freeing is prompt, and
// once the flag is up the callback is never called.
#include <atomic>

#include "platform/process.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysprocess.h"

struct _sysprocesswatcher {
    t_object ob;
    std::atomic<int32_t> stop; // written by the freeing thread, read by the watcher
    int32_t pid;
    t_sysprocesswatcher_callback callback;
    void *data;
    t_systhread thread;
    bool started;
};

namespace {

std::atomic<t_class *> watcherClass{nullptr};

void *watch(t_sysprocesswatcher *x) {
    while (!x->stop.load(std::memory_order_acquire)) {
        if (!tessel::platform::processRunning(x->pid)) break;
        for (int i = 0; i < 10 && !x->stop.load(std::memory_order_acquire); ++i) systhread_sleep(10);
    }
    if (!x->stop.load(std::memory_order_acquire) && x->callback) x->callback(x->data);
    return nullptr;
}

void watcherFree(t_sysprocesswatcher *x) {
    x->stop.store(1, std::memory_order_release);
    if (x->started) systhread_join(x->thread, nullptr);
    x->stop.~atomic();
}

t_class *ensureClass() {
    if (t_class *c = watcherClass.load(std::memory_order_acquire)) return c;
    // First use is on the thread that makes a watcher; a second thread
    // racing it registers the same class again and keeps the first.
    t_class *c = class_new("sysprocesswatcher", nullptr, reinterpret_cast<method>(watcherFree),
                           int32_t(sizeof(t_sysprocesswatcher)), nullptr, 0);
    if (!c) return nullptr;
    class_addattr(c, attr_offset_new("pid", gensym("long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_sysprocesswatcher, pid))));
    class_register(gensym("nobox"), c);
    t_class *expected = nullptr;
    if (!watcherClass.compare_exchange_strong(expected, c, std::memory_order_acq_rel)) return expected;
    return c;
}

} // namespace

t_sysprocesswatcher *sysprocesswatcher_new(int32_t pid, t_sysprocesswatcher_callback callback, void *data) {
    t_class *c = ensureClass();
    auto *x = c ? static_cast<t_sysprocesswatcher *>(object_alloc(c)) : nullptr;
    if (!x) return nullptr;
    new (&x->stop) std::atomic<int32_t>(0);
    x->pid = pid;
    x->callback = callback;
    x->data = data;
    x->started = systhread_create(reinterpret_cast<method>(watch), x, 0, 0, 0, &x->thread) == 0;
    if (!x->started) {
        object_free(x);
        return nullptr;
    }
    return x;
}
