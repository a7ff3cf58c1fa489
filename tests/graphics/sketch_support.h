// What the sketch tests share: making sketches by name, sending them
// messages with numbers, and reading their pictures as text images.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/sketch/sketch_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace tessel::test {

using tessel::graphics::sketch::Sketch;

inline t_atom sym(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

// The floats of an atom-array result, which is freed.
inline std::vector<float> takeFloats(t_atom *rv) {
    std::vector<float> out;
    if (auto *arr = static_cast<t_atomarray *>(atom_getobj(rv))) {
        int32_t ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(arr, &ac, &av);
        for (int32_t i = 0; i < ac; ++i) out.push_back(float(atom_getfloat(av + i)));
        freeobject(reinterpret_cast<t_object *>(arr));
    }
    return out;
}

inline std::vector<t_atom> numbers(std::initializer_list<double> values) {
    std::vector<t_atom> atoms(values.size());
    size_t i = 0;
    for (double v : values) atom_setfloat(&atoms[i++], v);
    return atoms;
}

// A sketch made by name with the given arguments, freed at the end of scope.
struct SketchObject {
    explicit SketchObject(std::initializer_list<t_atom_long> args = {}) {
        std::vector<t_atom> a(args.size());
        size_t i = 0;
        for (t_atom_long v : args) atom_setlong(&a[i++], v);
        x = static_cast<Sketch *>(object_new_typed(gensym("nobox"), gensym("sketch"), int64_t(a.size()), a.data()));
    }
    ~SketchObject() {
        if (x) freeobject(&x->ob);
    }
    SketchObject(const SketchObject &) = delete;
    SketchObject &operator=(const SketchObject &) = delete;

    t_max_err send(const char *selector, std::initializer_list<double> values = {}, t_atom *rv = nullptr) {
        std::vector<t_atom> a = numbers(values);
        return object_method_typed(x, gensym(selector), int64_t(a.size()), a.data(), rv);
    }
    t_max_err sendAtoms(const char *selector, std::vector<t_atom> a, t_atom *rv = nullptr) {
        return object_method_typed(x, gensym(selector), int64_t(a.size()), a.data(), rv);
    }
    // The floats of a message's atom-array result.
    std::vector<float> ask(const char *selector, std::initializer_list<double> values = {}) {
        t_atom rv{};
        send(selector, values, &rv);
        return takeFloats(&rv);
    }
    void nofsaa() { object_method(x, gensym("nofsaa"), reinterpret_cast<void *>(1)); }
    t_sketch_offscreen *native() { return static_cast<t_sketch_offscreen *>(object_method(x, gensym("getnative"))); }

    // The logical picture as rows of characters: '#' for a dark pixel, '.'
    // for a light one, 'r' 'g' 'b' for the pure colours.
    std::string picture() {
        std::string out;
        for (int py = 0; py < x->height; ++py) {
            for (int px = 0; px < x->width; ++px) {
                std::vector<float> c = ask("getpixel", {double(px), double(py)});
                const bool r = c[0] > 0.5f, g = c[1] > 0.5f, b = c[2] > 0.5f;
                out += r && g && b ? '.' : !r && !g && !b ? '#' : r && !g && !b ? 'r' : g && !r && !b ? 'g'
                                                                                  : !r && !g && b  ? 'b' : '?';
            }
            out += '\n';
        }
        return out;
    }

    Sketch *x = nullptr;
};

} // namespace tessel::test
