// Listener objects for the registry, notification and attribute tests: a
// nobox class whose "notify" method records what it heard and may react.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::test {

struct Listener;

struct Heard {
    Listener *listener;
    t_symbol *name;
    t_symbol *msg;
    void *sender;
    void *data;
};

struct Listener {
    t_object ob;
    void *obex;
    int id;
    // Called after the notification is recorded.
    void (*react)(Listener *self, const Heard &h);
    void *context;
    std::atomic<int64_t> *counter; // counted instead of logged when set
};

// The notifications heard on the main thread, in order.
inline std::vector<Heard> &heardLog() {
    static std::vector<Heard> log;
    return log;
}

inline void *listenerNotify(Listener *x, t_symbol *name, t_symbol *msg, void *sender, void *data) {
    if (x->counter) {
        x->counter->fetch_add(1, std::memory_order_relaxed);
    } else {
        Heard h{x, name, msg, sender, data};
        heardLog().push_back(h);
        if (x->react) x->react(x, h);
    }
    return nullptr;
}

// Two classes so that class-name checks can tell objects apart; the second
// keeps its obex at an offset.
inline t_class *listenerClass(int which = 0) {
    static t_class *classes[2] = {nullptr, nullptr};
    if (!classes[which]) {
        const char *name = which == 0 ? "test_listener" : "test_listener_b";
        t_class *c = class_new(name, nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(listenerNotify), "notify", ATOMTYPE_CANT, 0);
        if (which == 1) class_obexoffset_set(c, int32_t(offsetof(Listener, obex)));
        class_register(gensym("nobox"), c);
        classes[which] = c;
    }
    return classes[which];
}

inline Listener *newListener(int id = 0, int which = 0) {
    auto *x = static_cast<Listener *>(object_alloc(listenerClass(which)));
    x->id = id;
    return x;
}

// The messages heard, as "id:msg", filtered by message when given.
inline std::vector<std::string> heardAs(const char *onlyMsg = nullptr) {
    std::vector<std::string> out;
    for (const Heard &h : heardLog())
        if (!onlyMsg || h.msg == gensym(onlyMsg)) out.push_back(std::to_string(h.listener->id) + ":" + h.msg->s_name);
    return out;
}

} // namespace tessel::test
