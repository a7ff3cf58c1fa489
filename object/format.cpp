// Format strings: atoms built from plain values letter by letter, plain
// values stored back from atoms, and the atom sources that other code takes
// atoms from (an object's value, an attribute's value, a binbuf). Every
// source is gathered as its own allocated block and copied into the room
// left, so no source can write past the array it fills.
//
// The internal array holds 2,048 atoms; the typed call families
// (object/typed_call_family.cpp) make their atoms this way and free them
// after the call.
#include "object/format.h"

#include <algorithm>
#include <cstring>

#include "kernel/memory.h"
#include "kernel/posting.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

using tessel::kernel::postMessage;

using namespace tessel::object;

namespace {

const char kNullText[] = "<NULL>";

// The atoms being written: the caller's array or the internal one.
struct Writer {
    t_atom *out;
    t_atom_long room;
    t_atom_long n = 0;
    bool full() const { return n >= room; }
    t_atom *next() { return n < room ? &out[n++] : nullptr; }
    t_atom_long left() const { return room - n; }
};

// Copies at most the source-letter limit of a gathered block into the room
// left, then frees the block.
void takeGathered(Writer &w, t_atom_long count, t_atom *atoms) {
    t_atom_long k = std::min({count, kFormatMostAtoms, w.left()});
    if (atoms && k > 0) {
        std::memcpy(w.out + w.n, atoms, sizeof(t_atom) * size_t(k));
        w.n += k;
    }
    sysmem_freeptr(atoms);
}

t_symbol *textSymbol(const char *text) { return gensym(text ? text : kNullText); }

t_max_err setFormatInto(Writer &w, const char *fmt, va_list ap) {
    for (const char *p = fmt; *p && !w.full(); ++p) {
        switch (*p) {
        case 'a': {
            auto *src = va_arg(ap, t_atom *);
            t_atom *a = w.next();
            if (src) *a = *src;
            else atom_setlong(a, 0);
            break;
        }
        case 'c':
        case 'l': atom_setlong(w.next(), va_arg(ap, int)); break;
        case 'x': atom_setlong(w.next(), va_arg(ap, int64_t)); break;
        case 'f':
        case 'd': atom_setfloat(w.next(), va_arg(ap, double)); break;
        case 's': atom_setsym(w.next(), va_arg(ap, t_symbol *)); break;
        case 'o': atom_setobj(w.next(), va_arg(ap, t_object *)); break;
        case 'z': atom_setsym(w.next(), textSymbol(va_arg(ap, const char *))); break;
        case 'A':
        case 'C':
        case 'L':
        case 'X':
        case 'F':
        case 'D':
        case 'S':
        case 'O':
        case 'Z': {
            char letter = *p;
            t_atom_long count = va_arg(ap, int);
            void *values = va_arg(ap, void *);
            if (letter == 'L') postMessage("atom_setformat: warning! 'L' is ambiguous!");
            t_atom_long k = std::min(count < 0 ? 0 : count, w.left());
            if (!values && letter != 'Z') break;
            t_atom *out = w.out + w.n;
            for (t_atom_long i = 0; i < k; ++i) {
                switch (letter) {
                case 'A': out[i] = static_cast<t_atom *>(values)[i]; break;
                case 'C': atom_setlong(out + i, static_cast<uint8_t *>(values)[i]); break;
                case 'L': atom_setlong(out + i, static_cast<int32_t *>(values)[i]); break;
                case 'X': atom_setlong(out + i, static_cast<int64_t *>(values)[i]); break;
                case 'F': atom_setfloat(out + i, static_cast<float *>(values)[i]); break;
                case 'D': atom_setfloat(out + i, static_cast<double *>(values)[i]); break;
                case 'S': atom_setsym(out + i, static_cast<t_symbol **>(values)[i]); break;
                case 'O': atom_setobj(out + i, static_cast<t_object **>(values)[i]); break;
                default: atom_setsym(out + i, textSymbol(values ? static_cast<const char **>(values)[i] : nullptr));
                }
            }
            w.n += k;
            break;
        }
        case '@': {
            auto *name = va_arg(ap, t_symbol *);
            auto *obj = va_arg(ap, t_object *);
            t_atom_long n = 0;
            t_atom *got = nullptr;
            if (name && obj) object_attr_getvalueof(obj, name, &n, &got);
            takeGathered(w, n, got);
            break;
        }
        case 'b': {
            void *buf = va_arg(ap, void *);
            t_atom_long n = 0;
            t_atom *got = nullptr;
            atom_setbinbuf(&n, &got, buf);
            takeGathered(w, n, got);
            break;
        }
        case 'p': {
            auto *text = va_arg(ap, const char *);
            t_atom_long n = 0;
            t_atom *got = nullptr;
            if (text) atom_setparse(&n, &got, text);
            takeGathered(w, n, got);
            break;
        }
        case 'v': {
            auto *obj = va_arg(ap, t_object *);
            t_atom_long n = 0;
            t_atom *got = nullptr;
            if (obj) object_getvalueof(obj, &n, &got);
            takeGathered(w, n, got);
            break;
        }
        default: break;
        }
    }
    return KERNEL_ERR_NONE;
}

template <typename T> T *valuesOr(void *p) { return static_cast<T *>(p); }

} // namespace

namespace tessel::object {

t_max_err atomSetFormatV(t_atom_long *ac, t_atom **av, const char *fmt, va_list ap) {
    if (!ac || !av || !fmt) return KERNEL_ERR_INVALID_PTR;
    bool internal = *ac <= 0 || !*av;
    if (!internal) {
        Writer w{*av, *ac};
        setFormatInto(w, fmt, ap);
        *ac = w.n;
        return KERNEL_ERR_NONE;
    }
    auto *work = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(kFormatMostAtoms)));
    if (!work) {
        *ac = 0;
        *av = nullptr;
        return KERNEL_ERR_OUT_OF_MEM;
    }
    Writer w{work, kFormatMostAtoms};
    setFormatInto(w, fmt, ap);
    *ac = 0;
    *av = nullptr;
    t_max_err err = KERNEL_ERR_NONE;
    if (w.n > 0) {
        auto *exact = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(w.n)));
        if (exact) {
            std::memcpy(exact, work, sizeof(t_atom) * size_t(w.n));
            *ac = w.n;
            *av = exact;
        } else {
            err = KERNEL_ERR_OUT_OF_MEM;
        }
    }
    sysmem_freeptr(work);
    return err;
}

t_max_err atomGetFormatV(t_atom_long ac, t_atom *av, const char *fmt, va_list ap) {
    if (!fmt) return KERNEL_ERR_INVALID_PTR;
    if (!av) ac = 0;
    t_atom_long i = 0;
    for (const char *p = fmt; *p && i < ac; ++p) {
        const t_atom *a = av + i;
        switch (*p) {
        case 'a':
            if (auto *out = va_arg(ap, t_atom *)) *out = *a;
            ++i;
            break;
        case 'c':
            if (auto *out = va_arg(ap, uint8_t *)) *out = uint8_t(atom_getlong(a));
            ++i;
            break;
        case 'l':
            if (auto *out = va_arg(ap, int32_t *)) *out = int32_t(atom_getlong(a));
            ++i;
            break;
        case 'x':
            if (auto *out = va_arg(ap, int64_t *)) *out = atom_getlong(a);
            ++i;
            break;
        case 'f':
            if (auto *out = va_arg(ap, float *)) *out = float(atom_getfloat(a));
            ++i;
            break;
        case 'd':
            if (auto *out = va_arg(ap, double *)) *out = atom_getfloat(a);
            ++i;
            break;
        case 's':
            if (auto *out = va_arg(ap, t_symbol **)) *out = atom_getsym(a);
            ++i;
            break;
        case 'o':
            if (auto *out = va_arg(ap, t_object **)) *out = a->a_type == ATOMTYPE_OBJ ? a->a_w.w_obj : nullptr;
            ++i;
            break;
        case 'z':
            if (auto *out = va_arg(ap, const char **)) *out = atom_getsym(a)->s_name;
            ++i;
            break;
        case 'A':
        case 'C':
        case 'L':
        case 'X':
        case 'F':
        case 'D':
        case 'S':
        case 'O':
        case 'Z': {
            char letter = *p;
            t_atom_long count = va_arg(ap, int);
            void *values = va_arg(ap, void *);
            if (letter == 'L') postMessage("atom_getformat: warning! 'L' is ambiguous!");
            t_atom_long k = std::min(count < 0 ? 0 : count, ac - i);
            for (t_atom_long j = 0; values && j < k; ++j) {
                const t_atom *e = a + j;
                switch (letter) {
                case 'A': valuesOr<t_atom>(values)[j] = *e; break;
                case 'C': valuesOr<uint8_t>(values)[j] = uint8_t(atom_getlong(e)); break;
                case 'L': valuesOr<int32_t>(values)[j] = int32_t(atom_getlong(e)); break;
                case 'X': valuesOr<int64_t>(values)[j] = atom_getlong(e); break;
                case 'F': valuesOr<float>(values)[j] = float(atom_getfloat(e)); break;
                case 'D': valuesOr<double>(values)[j] = atom_getfloat(e); break;
                case 'S': valuesOr<t_symbol *>(values)[j] = atom_getsym(e); break;
                case 'O':
                    valuesOr<t_object *>(values)[j] = e->a_type == ATOMTYPE_OBJ ? e->a_w.w_obj : nullptr;
                    break;
                default: valuesOr<const char *>(values)[j] = atom_getsym(e)->s_name;
                }
            }
            i += k;
            break;
        }
        default: break; // the source letters only make atoms
        }
    }
    return KERNEL_ERR_NONE;
}

} // namespace tessel::object

t_max_err atom_setformat(t_atom_long *ac, t_atom **av, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    t_max_err err = atomSetFormatV(ac, av, fmt, ap);
    va_end(ap);
    return err;
}

t_max_err atom_getformat(t_atom_long ac, t_atom *av, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    t_max_err err = atomGetFormatV(ac, av, fmt, ap);
    va_end(ap);
    return err;
}

t_max_err atom_setobjval(t_atom_long *ac, t_atom **av, t_object *obj) {
    if (!ac || !av) return KERNEL_ERR_INVALID_PTR;
    return object_getvalueof(obj, ac, av);
}

t_max_err atom_setattrval(t_atom_long *ac, t_atom **av, t_symbol *attrname, t_object *obj) {
    if (!ac || !av) return KERNEL_ERR_INVALID_PTR;
    return object_attr_getvalueof(obj, attrname, ac, av);
}

t_max_err atom_setbinbuf(t_atom_long *ac, t_atom **av, void *buf) {
    if (!ac || !av) return KERNEL_ERR_INVALID_PTR;
    auto *b = static_cast<t_binbuf *>(buf);
    bool caller = *ac > 0 && *av;
    t_atom_long count = 0, p = 0, v = 0;
    t_atom a;
    if (b && isLiveObject(b))
        while (!binbuf_getatom(b, &p, &v, &a)) ++count;
    if (!caller) {
        *ac = 0;
        *av = nullptr;
        if (count == 0) return KERNEL_ERR_NONE;
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(count)));
        if (!*av) return KERNEL_ERR_GENERIC;
    } else {
        // A caller's array takes what fits: its count is its room.
        count = std::min(count, *ac);
    }
    p = v = 0;
    t_atom_long n = 0;
    while (n < count && !binbuf_getatom(b, &p, &v, &a)) (*av)[n++] = a;
    *ac = n;
    return KERNEL_ERR_NONE;
}

namespace {

// Converts min(ac, count) elements; -1 when the destination is the shorter.
template <typename F>
t_max_err convert(t_atom_long ac, const void *av, t_atom_long count, const void *vals, bool toValues, F each) {
    if (ac <= 0 || count <= 0 || !av || !vals) return KERNEL_ERR_NONE;
    t_atom_long n = std::min(ac, count);
    for (t_atom_long i = 0; i < n; ++i) each(i);
    t_atom_long destination = toValues ? count : ac, source = toValues ? ac : count;
    return destination < source ? KERNEL_ERR_GENERIC : KERNEL_ERR_NONE;
}

} // namespace

t_max_err atom_getlong_array(t_atom_long ac, t_atom *av, t_atom_long count, t_atom_long *vals) {
    return convert(ac, av, count, vals, true, [&](t_atom_long i) { vals[i] = atom_getlong(av + i); });
}
t_max_err atom_getchar_array(t_atom_long ac, t_atom *av, t_atom_long count, uint8_t *vals) {
    return convert(ac, av, count, vals, true, [&](t_atom_long i) { vals[i] = uint8_t(atom_getlong(av + i)); });
}
t_max_err atom_getfloat_array(t_atom_long ac, t_atom *av, t_atom_long count, float *vals) {
    return convert(ac, av, count, vals, true, [&](t_atom_long i) { vals[i] = float(atom_getfloat(av + i)); });
}
t_max_err atom_getdouble_array(t_atom_long ac, t_atom *av, t_atom_long count, double *vals) {
    return convert(ac, av, count, vals, true, [&](t_atom_long i) { vals[i] = atom_getfloat(av + i); });
}
t_max_err atom_getsym_array(t_atom_long ac, t_atom *av, t_atom_long count, t_symbol **vals) {
    return convert(ac, av, count, vals, true, [&](t_atom_long i) { vals[i] = atom_getsym(av + i); });
}
t_max_err atom_getobj_array(t_atom_long ac, t_atom *av, t_atom_long count, t_object **vals) {
    return convert(ac, av, count, vals, true, [&](t_atom_long i) {
        vals[i] = av[i].a_type == ATOMTYPE_OBJ ? av[i].a_w.w_obj : nullptr;
    });
}
t_max_err atom_getatom_array(t_atom_long ac, t_atom *av, t_atom_long count, t_atom *vals) {
    return convert(ac, av, count, vals, true, [&](t_atom_long i) { vals[i] = av[i]; });
}
t_max_err atom_setlong_array(t_atom_long ac, t_atom *av, t_atom_long count, t_atom_long *vals) {
    return convert(ac, av, count, vals, false, [&](t_atom_long i) { atom_setlong(av + i, vals[i]); });
}
t_max_err atom_setchar_array(t_atom_long ac, t_atom *av, t_atom_long count, uint8_t *vals) {
    return convert(ac, av, count, vals, false, [&](t_atom_long i) { atom_setlong(av + i, vals[i]); });
}
t_max_err atom_setfloat_array(t_atom_long ac, t_atom *av, t_atom_long count, float *vals) {
    return convert(ac, av, count, vals, false, [&](t_atom_long i) { atom_setfloat(av + i, vals[i]); });
}
t_max_err atom_setdouble_array(t_atom_long ac, t_atom *av, t_atom_long count, double *vals) {
    return convert(ac, av, count, vals, false, [&](t_atom_long i) { atom_setfloat(av + i, vals[i]); });
}
t_max_err atom_setsym_array(t_atom_long ac, t_atom *av, t_atom_long count, t_symbol **vals) {
    return convert(ac, av, count, vals, false, [&](t_atom_long i) { atom_setsym(av + i, vals[i]); });
}
t_max_err atom_setobj_array(t_atom_long ac, t_atom *av, t_atom_long count, t_object **vals) {
    return convert(ac, av, count, vals, false, [&](t_atom_long i) { atom_setobj(av + i, vals[i]); });
}
t_max_err atom_setatom_array(t_atom_long ac, t_atom *av, t_atom_long count, t_atom *vals) {
    return convert(ac, av, count, vals, false, [&](t_atom_long i) { av[i] = vals[i]; });
}
