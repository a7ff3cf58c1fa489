// The current preset collector and the calls that write into it. A store
// sets it on the thread that asks the objects and restores the previous
// value after, so it is read and written on that thread only.
#include "editing/preset_collector.h"

#include <cstdarg>
#include <vector>

#include "tessel/editing/presets.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::editing {

namespace {
t_binbuf *presetCollector = nullptr;

void classMessage(t_object *x, const char *selector, t_atom_long value) {
    t_binbuf *b = presetCollector;
    if (!b) return;
    t_symbol *cn = x ? object_classname(x) : nullptr;
    t_atom atoms[4];
    atom_setobj(&atoms[0], x);
    atom_setsym(&atoms[1], cn ? cn : gensym(""));
    atom_setsym(&atoms[2], gensym(selector));
    atom_setlong(&atoms[3], t_atom_long(int32_t(value)));
    binbuf_insert(b, nullptr, 4, atoms);
}
} // namespace

t_binbuf *currentPresetCollector() { return presetCollector; }

t_binbuf *setCurrentPresetCollector(t_binbuf *b) {
    t_binbuf *previous = presetCollector;
    presetCollector = b;
    return previous;
}

} // namespace tessel::editing

void preset_int(t_object *x, t_atom_long value) { tessel::editing::classMessage(x, "int", value); }

void preset_set(t_object *x, t_atom_long value) { tessel::editing::classMessage(x, "set", value); }

void preset_store(const char *fmt, ...) {
    t_binbuf *b = tessel::editing::currentPresetCollector();
    if (!b || !fmt) return;
    std::vector<t_atom> atoms;
    va_list ap;
    va_start(ap, fmt);
    for (const char *f = fmt; *f; ++f) {
        t_atom a;
        switch (*f) {
        case 'l': atom_setlong(&a, va_arg(ap, int32_t)); break;
        case 'f': atom_setfloat(&a, double(float(va_arg(ap, double)))); break;
        case 's': atom_setsym(&a, va_arg(ap, t_symbol *)); break;
        case 'o': atom_setobj(&a, va_arg(ap, void *)); break;
        default: continue;
        }
        atoms.push_back(a);
    }
    va_end(ap);
    binbuf_insert(b, nullptr, t_atom_long(atoms.size()), atoms.data());
}
