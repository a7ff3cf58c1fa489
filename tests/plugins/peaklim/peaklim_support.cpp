// The listener class and message helpers of the qlv.peaklim~ tests.
#include "peaklim_support.h"

#include <cmath>

namespace peaklim_test {

namespace {

// Turns the messages sent to a small runtime object into texts that a test can compare.
// listenerNew allocates the object and gives it a vector, listenerRecord appends one text for each
// list or error, and heard hands out that vector. listenerFree deletes the vector with the object,
// so a reference from heard ends there.
void listenerRecord(Listener *l, t_symbol *, t_atom_long ac, t_atom *av) { l->heard->push_back(atomsText(ac, av)); }

void listenerFree(Listener *l) { delete l->heard; }

void *listenerMake() {
    // Registered on the first call; the static keeps the class for later listeners.
    static t_class *c = [] {
        t_class *k = class_new("peaklim_test_listener", nullptr, reinterpret_cast<method>(listenerFree),
                               int32_t(sizeof(Listener)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(listenerRecord), "list", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(listenerRecord), "error", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return object_alloc(c);
}

} // namespace

std::string atomsText(t_atom_long ac, const t_atom *av) {
    std::string text;
    for (t_atom_long i = 0; i < ac; ++i) {
        if (i) text += ' ';
        const t_atom &a = av[i];
        // std::to_string writes six decimals for a float, so 0.5 reads 0.500000 while the long 3
        // reads 3.
        if (atom_gettype(&a) == ATOMTYPE_LONG) text += std::to_string(atom_getlong(&a));
        else if (atom_gettype(&a) == ATOMTYPE_FLOAT) text += std::to_string(atom_getfloat(&a));
        else if (atom_gettype(&a) == ATOMTYPE_SYM) text += atom_getsym(&a)->s_name;
        else text += "?";
    }
    return text;
}

Listener *listenerNew() {
    auto *l = static_cast<Listener *>(listenerMake());
    // The class has no new method, so the vector must be set before the first message arrives.
    if (l) l->heard = new std::vector<std::string>;
    return l;
}

std::vector<std::string> &heard(Listener *l) { return *l->heard; }

void sendLong(t_object *x, const char *message, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    typedmess(x, gensym(message), 1, &a);
}

void sendBare(t_object *x, const char *message) { typedmess(x, gensym(message), 0, nullptr); }

t_object *peaklimNew() { return newobj_create_byname(gensym("qlv.peaklim~"), 0, nullptr, nullptr); }

} // namespace peaklim_test
