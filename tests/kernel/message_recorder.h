// A receiver for evaluation tests: an object bound to a symbol that records
// every message it gets (selector and atoms) and answers with itself.
#pragma once

#include <string>
#include <vector>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::test {

struct Received {
    std::string receiver;
    std::string selector;
    std::vector<t_atom> atoms;
};

// Messages of every recorder, in the order they arrived.
inline std::vector<Received> &receivedLog() {
    static std::vector<Received> log;
    return log;
}

struct Recorder {
    t_object ob;
    t_symbol *name;
};

inline void *recorderAnything(Recorder *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    receivedLog().push_back({x->name->s_name, s ? s->s_name : "", std::vector<t_atom>(argv, argv + argc)});
    return x;
}

inline t_class *recorderClass() {
    static t_class *c = [] {
        t_class *k = class_new("evaltest_recorder", nullptr, nullptr, int32_t(sizeof(Recorder)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(recorderAnything), "anything", ATOMTYPE_GIMME, 0);
        return k;
    }();
    return c;
}

// Bound to its name while it lives.
class BoundRecorder {
public:
    explicit BoundRecorder(const char *name) : sym_(gensym(name)) {
        x_ = static_cast<Recorder *>(object_alloc(recorderClass()));
        x_->name = sym_;
        sym_->s_thing = x_;
    }
    ~BoundRecorder() {
        sym_->s_thing = nullptr;
        object_free(x_);
    }
    BoundRecorder(const BoundRecorder &) = delete;
    BoundRecorder &operator=(const BoundRecorder &) = delete;
    t_object *object() const { return &x_->ob; }

private:
    t_symbol *sym_;
    Recorder *x_;
};

// "receiver selector atom atom ..." for each message, atoms as atom_string
// writes them.
inline std::vector<std::string> describeReceived() {
    std::vector<std::string> out;
    for (auto &r : receivedLog()) {
        std::string s = r.receiver + " " + r.selector;
        for (auto &a : r.atoms) s += std::string(" ") + atom_string(&a);
        out.push_back(s);
    }
    return out;
}

} // namespace tessel::test
