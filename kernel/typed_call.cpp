// The typed callers: converted atoms become the plain arguments of a method
// function. Each supported mix of doubles and 64-bit words is its own call
// through a function pointer of exactly that type, so the platform's calling
// convention places every argument where the method expects it.
//
// typedmess resolves a selector (class message list, typed wrapper for a
// direct-call method, attribute selectors, "obj:" references, "anything") and
// coerces the atoms against the entry's declared types into a stack buffer;
// the path takes no lock and allocates nothing. The object maker (bound to
// "#N") is the receiver of constructors; its results go to the calling
// thread's newest-object slot.
#include "kernel/typed_call.h"

#include <cstdint>

#include "kernel/posting.h"
#include "tessel/kernel/dispatch.h"

using tessel::kernel::objectError;

namespace tessel::kernel {

namespace {

using Word = int64_t; // longs, symbols and objects all travel as one 64-bit word

template <typename... A>
void *invoke(method f, void *self, bool maker, A... args) {
    if (maker) return reinterpret_cast<void *(*)(A...)>(f)(args...);
    return reinterpret_cast<void *(*)(void *, A...)>(f)(self, args...);
}

inline Word wordOf(const t_atom &a) {
    switch (a.a_type) {
    case ATOMTYPE_SYM: return Word(reinterpret_cast<intptr_t>(a.a_w.w_sym));
    case ATOMTYPE_OBJ: return Word(reinterpret_cast<intptr_t>(a.a_w.w_obj));
    default: return a.a_w.w_long;
    }
}

// Builds the argument list one atom at a time: a float atom adds a double,
// anything else a word; with N arguments collected the call is made. For
// N <= 4 this instantiates every mix (2 + 4 + 8 + 16 calls).
template <int N, typename... A>
void *mixed(method f, void *self, bool maker, const t_atom *atoms, A... args) {
    constexpr int i = int(sizeof...(A));
    if constexpr (i == N) {
        (void)atoms;
        return invoke(f, self, maker, args...);
    } else {
        if (atoms[i].a_type == ATOMTYPE_FLOAT) return mixed<N>(f, self, maker, atoms, args..., atoms[i].a_w.w_float);
        return mixed<N>(f, self, maker, atoms, args..., wordOf(atoms[i]));
    }
}

template <int N, typename... A>
void *wordsOnly(method f, void *self, bool maker, const t_atom *atoms, A... args) {
    constexpr int i = int(sizeof...(A));
    if constexpr (i == N) {
        (void)atoms;
        return invoke(f, self, maker, args...);
    } else {
        return wordsOnly<N>(f, self, maker, atoms, args..., wordOf(atoms[i]));
    }
}

} // namespace

static bool anyFloat(int n, const t_atom *atoms) {
    for (int i = 0; i < n; ++i)
        if (atoms[i].a_type == ATOMTYPE_FLOAT) return true;
    return false;
}

void *callTyped(method f, void *self, bool maker, t_symbol *s, int n, const t_atom *atoms) {
    if (!f) return nullptr; // an entry without a function: nothing to call
    {
        switch (n) {
        case 1: return mixed<1>(f, self, maker, atoms);
        case 2: return mixed<2>(f, self, maker, atoms);
        case 3: return mixed<3>(f, self, maker, atoms);
        case 4: return mixed<4>(f, self, maker, atoms);
        case 5:
            if (!anyFloat(n, atoms)) return wordsOnly<5>(f, self, maker, atoms);
            break;
        case 6:
            if (!anyFloat(n, atoms)) return wordsOnly<6>(f, self, maker, atoms);
            break;
        case 7:
            if (!anyFloat(n, atoms)) return wordsOnly<7>(f, self, maker, atoms);
            break;
        case 8:
            if (!anyFloat(n, atoms)) return wordsOnly<8>(f, self, maker, atoms);
            break;
        default: break;
        }
    }
    // The signature code: one hexadecimal digit per argument, 2 for a float
    // and 1 otherwise, the first argument in the highest digit.
    int64_t code = 0;
    for (int i = 0; i < n && i < 15; ++i) code = code * 16 + (atoms[i].a_type == ATOMTYPE_FLOAT ? 2 : 1);
    objectError(maker ? nullptr : static_cast<t_object *>(self), "%s: %lld: unknown argument combination",
                s ? s->s_name : "", (long long)code);
    return nullptr;
}

} // namespace tessel::kernel

void *typedcall_object(method f, t_object *x, t_symbol *s, int16_t n, t_atom *atoms) {
    if (n > 0 && !atoms) return nullptr;
    return tessel::kernel::callTyped(f, x, false, s, n, atoms);
}

void *typedcall_maker(method f, t_symbol *s, int16_t n, t_atom *atoms) {
    if (n > 0 && !atoms) return nullptr;
    return tessel::kernel::callTyped(f, nullptr, true, s, n, atoms);
}
