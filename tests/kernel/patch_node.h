// Test objects for outlets, inlets and the send guard: a node that records
// what reaches it (and may pass an int on, or run a hook during its
// delivery), and receivers that answer only some messages.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

namespace tessel::test {

// What reached the nodes, in order: "name:message args".
class EventLog {
public:
    // The log is a function-local static in an inline member, so it is built on the first call and
    // shared by each source file that includes this header. It lives as long as the process: a
    // test that compares events has to clear it first, or it also sees those of earlier tests.
    static EventLog &get() {
        static EventLog log;
        return log;
    }
    void clear() {
        std::lock_guard<std::mutex> g(m_);
        events_.clear();
    }
    void add(std::string e) {
        std::lock_guard<std::mutex> g(m_);
        events_.push_back(std::move(e));
    }
    // Hands out a copy made under the lock, so the caller can go through it while other threads
    // still add.
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> g(m_);
        return events_;
    }

private:
    std::mutex m_;
    std::vector<std::string> events_;
};

struct Node;
using NodeHook = void (*)(Node *, void *);

// The object header has to stay the first member: the node is handed around as a plain object
// pointer and cast back to Node. No constructor runs on it. makeNode writes the name and sometimes
// `out`, so a field added here starts with whatever object_alloc leaves there.
struct Node {
    t_object ob;
    // makeNode cuts longer names to 15 characters, and the log then shows the cut name.
    char name[16];
    t_outlet *out;        // the node's leftmost outlet, when it made one
    bool forward;         // its int method sends the value on out of `out`
    bool quiet;           // records nothing (stress tests count instead)
    NodeHook hook;        // runs during each delivery to the node
    void *hookData;
    std::atomic<int64_t> received;
};

// Counts, logs and only then runs the hook, so the hook finds its own delivery already recorded
// and whatever it causes comes later in the log. The hook has to leave the node alive, because
// nodeInt reads it again afterwards. The relaxed count orders no other memory; a thread that reads
// more than the number needs a join or a lock.
inline void record(Node *x, const std::string &what) {
    x->received.fetch_add(1, std::memory_order_relaxed);
    if (!x->quiet) EventLog::get().add(std::string(x->name) + ":" + what);
    if (x->hook) x->hook(x, x->hookData);
}

inline std::string atomsText(int64_t argc, t_atom *argv) {
    std::string s;
    for (int64_t i = 0; i < argc; ++i) {
        if (i) s += ' ';
        switch (argv[i].a_type) {
        case ATOMTYPE_LONG: s += std::to_string(argv[i].a_w.w_long); break;
        case ATOMTYPE_FLOAT: {
            char b[32];
            snprintf(b, sizeof b, "%g", argv[i].a_w.w_float);
            s += b;
            break;
        }
        case ATOMTYPE_SYM: s += argv[i].a_w.w_sym->s_name; break;
        default: s += "?"; break;
        }
    }
    return s;
}

inline void *nodeBang(Node *x) {
    record(x, "bang");
    return nullptr;
}
inline void *nodeInt(Node *x, t_atom_long n) {
    record(x, "int " + std::to_string(n));
    // Sent on after recording, so in a chain from a to b the log reads "a:int 5" before "b:int 5".
    if (x->forward && x->out) outlet_int(x->out, n);
    return nullptr;
}
inline void *nodeFloat(Node *x, double f) {
    char b[32];
    snprintf(b, sizeof b, "float %g", f);
    record(x, b);
    return nullptr;
}
inline void *nodeList(Node *x, t_symbol *, int64_t argc, t_atom *argv) {
    // An empty list is logged as "list " with the space kept, while nodeAnything adds its space
    // only when there are arguments.
    record(x, "list " + atomsText(argc, argv));
    return nullptr;
}
inline void *nodeAnything(Node *x, t_symbol *s, int64_t argc, t_atom *argv) {
    std::string text = s->s_name;
    if (argc) text += " " + atomsText(argc, argv);
    record(x, text);
    return nullptr;
}
inline void *nodeSet(Node *x, t_atom_long n, t_symbol *s) {
    record(x, "set " + std::to_string(n) + " " + s->s_name);
    return nullptr;
}
inline void *nodeIn1(Node *x, t_atom_long n) {
    record(x, "in1 " + std::to_string(n));
    return nullptr;
}
inline void *nodeFt1(Node *x, double f) {
    char b[32];
    snprintf(b, sizeof b, "ft1 %g", f);
    record(x, b);
    return nullptr;
}
// Writes the same text as nodeAnything would, so the log alone doesn't tell which of the two ran.
inline void *nodeMonitor(Node *x, t_symbol *s, int64_t argc, t_atom *argv) {
    std::string text = s->s_name;
    if (argc) text += " " + atomsText(argc, argv);
    record(x, text);
    return nullptr;
}
// The count arrives in a pointer-sized argument and is turned back into an integer before use.
inline void *nodeWords(Node *x, void *argc, t_atom *argv) {
    record(x, "words " + atomsText(intptr_t(argc), argv));
    return nullptr;
}
inline void *nodeUserconnect(Node *x, t_outlet *) {
    record(x, "userconnect");
    return nullptr;
}
// The box and io are logged as addresses, so an expected text has to be formatted with %p as well.
inline void *nodeFreelines(Node *x, t_object *box, void *flag, void *io) {
    char b[96];
    snprintf(b, sizeof b, "freelinesconnectedto %p %ld %p", static_cast<void *>(box), long(intptr_t(flag)), io);
    record(x, b);
    return nullptr;
}

// The values index both the name table and the class table in nodeClass, so their order has to
// match the names: kPlainNode is 1 and picks "patch_plain". kNodeKinds is the count and must stay
// last; it is no kind to ask for.
enum NodeKind {
    kFullNode,  // bang, int, float, list, anything, set, in1, ft1, userconnect, monitor, words
    kPlainNode, // bang, int, float, in1, ft1: no list, no anything
    kIntOnly,
    kFloatOnly,
    kNodeKinds
};

inline t_class *nodeClass(NodeKind kind) {
    static t_class *classes[kNodeKinds] = {};
    static std::once_flag once;
    // The first call registers all the kinds, whichever was asked for, and threads that arrive
    // meanwhile wait until the table is full. Later calls just read it.
    std::call_once(once, [] {
        const char *names[kNodeKinds] = {"patch_node", "patch_plain", "patch_intonly", "patch_floatonly"};
        for (int k = 0; k < kNodeKinds; ++k) {
            t_class *c = class_new(names[k], nullptr, nullptr, int32_t(sizeof(Node)), nullptr, 0);
            if (k != kFloatOnly) class_addmethod(c, reinterpret_cast<method>(nodeInt), "int", ATOMTYPE_LONG, 0);
            if (k != kIntOnly)
                class_addmethod(c, reinterpret_cast<method>(nodeFloat), "float", ATOMTYPE_FLOAT, 0);
            if (k == kFullNode || k == kPlainNode) {
                class_addmethod(c, reinterpret_cast<method>(nodeBang), "bang", 0);
                class_addmethod(c, reinterpret_cast<method>(nodeIn1), "in1", ATOMTYPE_LONG, 0);
                class_addmethod(c, reinterpret_cast<method>(nodeFt1), "ft1", ATOMTYPE_FLOAT, 0);
            }
            if (k == kFullNode) {
                class_addmethod(c, reinterpret_cast<method>(nodeList), "list", ATOMTYPE_GIMME, 0);
                class_addmethod(c, reinterpret_cast<method>(nodeAnything), "anything", ATOMTYPE_GIMME, 0);
                class_addmethod(c, reinterpret_cast<method>(nodeSet), "set", ATOMTYPE_LONG, ATOMTYPE_SYM, 0);
                class_addmethod(c, reinterpret_cast<method>(nodeUserconnect), "userconnect", ATOMTYPE_CANT, 0);
                class_addmethod(c, reinterpret_cast<method>(nodeMonitor), "monitor", ATOMTYPE_CANT, 0);
                class_addmethod(c, reinterpret_cast<method>(nodeWords), "words", ATOMTYPE_CANT, 0);
                class_addmethod(c, reinterpret_cast<method>(nodeFreelines), "freelinesconnectedto",
                                ATOMTYPE_CANT, 0);
            }
            class_register(gensym("nobox"), c);
            classes[k] = c;
        }
    });
    return classes[kind];
}

// A node named `name`; with an outlet type other than "none" it makes one
// outlet of that type (empty text: untyped).
inline Node *makeNode(const char *name, NodeKind kind = kFullNode, const char *outletType = "none") {
    auto *x = static_cast<Node *>(object_alloc(nodeClass(kind)));
    snprintf(x->name, sizeof x->name, "%s", name);
    if (std::string(outletType) != "none") x->out = outlet_new_sym(x, outletType[0] ? gensym(outletType) : nullptr);
    return x;
}

inline void freeNode(Node *x) { freeobject(&x->ob); }

inline std::vector<std::string> events() { return EventLog::get().events(); }

} // namespace tessel::test
