// "key" and "keyup": every key pressed (or released) while a patcher window
// has the keyboard. Each class owns four shared outlets, made with its
// first instance and kept for the run, that the application's key
// dispatch sends through; every instance connects its own four outlets to
// them, so one event fans out to all instances in connection order, each
// outlet to every instance before the next outlet.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "tessel/app/startup_folders.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::builtins {

namespace {

constexpr int kKeyOutlets = 4;
enum KeyKind : int { kKeyDown = 0, kKeyUp = 1 };

struct KeyObject {
    t_object ob;
    void *obex;
    t_outlet *out[kKeyOutlets]; // out[i] is outlet i
};

t_class *keyClasses[2] = {nullptr, nullptr};
t_outlet *sharedKeyOutlets[2][kKeyOutlets] = {};

void *keyObjectNew(int kind) {
    auto *x = static_cast<KeyObject *>(object_alloc(keyClasses[kind]));
    if (!x) return nullptr;
    for (int i = 0; i < kKeyOutlets; ++i) {
        if (sharedKeyOutlets[kind][i]) continue;
        sharedKeyOutlets[kind][i] = outlet_new_sym(nullptr, gensym("int"));
        tessel_setkeylistener(kind, i, sharedKeyOutlets[kind][i]);
    }
    for (int i = kKeyOutlets - 1; i >= 0; --i) x->out[i] = outlet_new_sym(x, gensym("int"));
    for (int i = 0; i < kKeyOutlets; ++i) outlet_add(sharedKeyOutlets[kind][i], x->out[i]);
    return x;
}

void *keyNew() { return keyObjectNew(kKeyDown); }
void *keyupNew() { return keyObjectNew(kKeyUp); }

void keyObjectFree(KeyObject *x, int kind) {
    for (int i = 0; i < kKeyOutlets; ++i) outlet_rm(sharedKeyOutlets[kind][i], x->out[i]);
}
void keyFree(KeyObject *x) { keyObjectFree(x, kKeyDown); }
void keyupFree(KeyObject *x) { keyObjectFree(x, kKeyUp); }

void keyAssist(KeyObject *, void *, t_atom_long, t_atom_long index, char *s) {
    static const char *const texts[] = {"ASCII Code of Key Pressed", "Platform-Specific Keyboard Code of Key Pressed",
                                        "Modifier Keys of Key Pressed",
                                        "Platform-Independent Keyboard Code of Key Pressed"};
    if (index >= 0 && index < kKeyOutlets) assistf(s, "%s", texts[index]);
}
void keyupAssist(KeyObject *, void *, t_atom_long, t_atom_long index, char *s) {
    static const char *const texts[] = {"ASCII Code of Key Released", "Platform-Specific Keyboard Code of Key Released",
                                        "Modifier Keys of Key Released",
                                        "Platform-Independent Keyboard Code of Key Released"};
    if (index >= 0 && index < kKeyOutlets) assistf(s, "%s", texts[index]);
}

void keyClassInit(int kind, const char *name, method ctor, method freefn, method assist) {
    t_class *c = class_new(name, ctor, freefn, int32_t(sizeof(KeyObject)), nullptr, 0);
    useObexAt(c, offsetof(KeyObject, obex));
    class_noinlet(&c);
    class_addmethod(c, M(method_true), "(keyboard)", ATOMTYPE_CANT, 0);
    addMethodAttributeLong(c, "(keyboard)", "documentable", 1);
    class_addmethod(c, assist, "assist", ATOMTYPE_CANT, 0);
    keyClasses[kind] = registerBoxClass(c);
}

} // namespace

// Declared early in start-up; the built-in order names them again, and
// that second call leaves the first class in place.
void key_initclass() {
    if (!keyClasses[kKeyDown]) keyClassInit(kKeyDown, "key", M(keyNew), M(keyFree), M(keyAssist));
}
void keyup_initclass() {
    if (!keyClasses[kKeyUp]) keyClassInit(kKeyUp, "keyup", M(keyupNew), M(keyupFree), M(keyupAssist));
}

} // namespace tessel::builtins
