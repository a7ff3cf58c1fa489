// Atom buffers: one kernel block of a count and inline atoms. Every change
// of length makes a new block; the caller's pointer changes only once the
// new block exists.
#include "tessel/kernel/atombuf.h"

#include <cmath>
#include <cstring>
#include <string>

#include "kernel/atom_text.h"
#include "kernel/binbuf.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/thread_block.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/message_eval.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel::kernel;

namespace {

// Bounds the atoms atombuf_text keeps from one text; the other ways of making a buffer are not
// held to it.
constexpr t_atom_long kMaxTextAtoms = 4096;
// atombuf_eval sizes its stack frame from this, with one slot more in front of the arguments.
constexpr t_atom_long kMaxEvalArgs = 19;
// The count is stored in an int32_t, so a larger buffer could not record its own length.
constexpr t_atom_long kMaxCount = INT32_MAX;

// Eight bytes of header, then the atoms. At least one atom is reckoned in, so counts 0 and 1 give
// blocks of the same size.
uint64_t blockSize(t_atom_long n) { return 8 + sizeof(t_atom) * uint64_t(n < 1 ? 1 : n); }

// Sets only the header: the caller must fill the n atoms, or lower a_argc, before anyone reads
// them. A negative n makes an empty buffer; one above kMaxCount gives null.
t_atombuf *allocate(t_atom_long n) {
    if (n < 0) n = 0;
    if (n > kMaxCount) return nullptr;
    auto *x = reinterpret_cast<t_atombuf *>(sysmem_newptr(blockSize(n)));
    if (!x) return nullptr;
    x->a_argc = int32_t(n);
    x->a_pad = 0;
    return x;
}

// A null buffer and a negative count both read as 0, so callers can loop or test a range without a
// null check of their own.
t_atom_long countOf(const t_atombuf *x) { return x && x->a_argc > 0 ? x->a_argc : 0; }

// A new buffer of `first` atoms then `second` atoms; the ones from `fresh`
// (either part) are converted as appended atoms are.
t_atombuf *combine(const t_atom *first, t_atom_long nFirst, const t_atom *second, t_atom_long nSecond,
                   bool firstIsFresh) {
    // Compared by subtraction, since adding two large counts first could overflow.
    if (nFirst > kMaxCount - nSecond) return nullptr;
    t_atombuf *x = allocate(nFirst + nSecond);
    if (!x) return nullptr;
    // An empty part may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (nFirst) std::memcpy(x->a_argv, first, size_t(nFirst) * sizeof(t_atom));
    if (nSecond) std::memcpy(x->a_argv + nFirst, second, size_t(nSecond) * sizeof(t_atom));
    // Only the incoming atoms are converted. Those from the old buffer stay exactly as they were
    // stored.
    if (firstIsFresh)
        convertListSymbols(x->a_argv, nFirst);
    else
        convertListSymbols(x->a_argv + nFirst, nSecond);
    return x;
}

// Last step of append, prepend, replace and text. A null fresh leaves *x untouched, so a failed
// change keeps the old buffer. The old block is freed only after fresh was filled, so the incoming
// atoms may lie inside it; pointers into it are dead afterwards.
t_atombuf *installed(t_atombuf **x, t_atombuf *fresh) {
    if (!fresh) return nullptr;
    atombuf_free(*x);
    *x = fresh;
    return fresh;
}

// No atoms with a null argv is valid, and *x itself may be null: the change then starts from an
// empty buffer.
bool validNew(t_atombuf **x, t_atom_long argc, const t_atom *argv) { return x && argc >= 0 && (argc == 0 || argv); }

t_symbol *textSymbol(const TextBuilder &text) { return gensym(text.text()); }

} // namespace

// Copies the atoms as they are, without the symbol conversion that atombuf_replace applies. With a
// null argv the count is still argc, and the caller has to fill the atoms.
t_atombuf *atombuf_new(t_atom_long argc, const t_atom *argv) {
    t_atombuf *x = allocate(argc);
    if (x && argv && x->a_argc) std::memcpy(x->a_argv, argv, size_t(x->a_argc) * sizeof(t_atom));
    return x;
}

void atombuf_free(t_atombuf *x) {
    if (x) sysmem_freeptr(x);
}

// Gives the low 16 bits of the count: 70,000 atoms report 4,464. Loops over the atoms need the
// full count from countOf.
uint16_t atombuf_count(t_atombuf *x) { return uint16_t(uint64_t(countOf(x)) & 0xFFFF); }

int32_t atombuf_firstatom(t_atombuf *x, t_atom *a) {
    if (!a || countOf(x) == 0) return 1;
    *a = x->a_argv[0];
    return 0;
}

// The index is the caller's cursor: start it at 0 and call until the result is 1. At the end
// neither the index nor *a is changed.
int32_t atombuf_next(t_atombuf *x, t_atom_long *index, t_atom *a) {
    if (!index || !a || *index < 0 || *index >= countOf(x)) return 1;
    *a = x->a_argv[(*index)++];
    return 0;
}

void atombuf_subst(t_atombuf *x, const t_atom *a, t_atom_long index) {
    if (a && index >= 0 && index < countOf(x)) x->a_argv[index] = *a;
}

void atombuf_set(t_atombuf *x, t_atom_long start, t_atom_long count) {
    t_atom_long n = countOf(x);
    // Zero for both means the whole buffer. This has to come before the next test, which turns a
    // count of 0 away.
    if (start == 0 && count == 0) count = n;
    if (start < 0 || count <= 0 || start >= n) return;
    // Clips to the atoms present: with 10 atoms, start 8 and count 5, two are converted.
    if (count > n - start) count = n - start;
    convertListSymbols(x->a_argv + start, count);
}

// The result is the new *x, or null on failure with *x still the old buffer. The symbol argument
// is ignored.
t_atombuf *atombuf_append(t_atombuf **x, t_symbol *, t_atom_long argc, const t_atom *argv) {
    if (!validNew(x, argc, argv)) return nullptr;
    t_atombuf *old = *x;
    return installed(x, combine(old ? old->a_argv : nullptr, countOf(old), argv, argc, false));
}

t_atombuf *atombuf_prepend(t_atombuf **x, t_symbol *, t_atom_long argc, const t_atom *argv) {
    if (!validNew(x, argc, argv)) return nullptr;
    t_atombuf *old = *x;
    return installed(x, combine(argv, argc, old ? old->a_argv : nullptr, countOf(old), true));
}

t_atombuf *atombuf_replace(t_atombuf **x, t_symbol *, t_atom_long argc, const t_atom *argv) {
    if (!validNew(x, argc, argv)) return nullptr;
    return installed(x, combine(argv, argc, nullptr, 0, true));
}

// Writes at most capacity atoms and returns how many slots it covered. That number includes slots
// of object atoms, which are passed over without being written.
t_atom_long atombuf_save(t_atombuf *x, t_atom *out, t_atom_long capacity) {
    if (!out || capacity <= 0) return 0;
    t_atom_long n = countOf(x) < capacity ? countOf(x) : capacity;
    for (t_atom_long i = 0; i < n; ++i) {
        const t_atom &a = x->a_argv[i];
        switch (a.a_type) {
        case ATOMTYPE_SYM: {
            TextBuilder escaped;
            const char *name = a.a_w.w_sym && a.a_w.w_sym->s_name ? a.a_w.w_sym->s_name : "";
            if (symbolEscape(name, 0, escaped))
                atom_setsym(&out[i], textSymbol(escaped));
            else
                out[i] = a;
            break;
        }
        case ATOMTYPE_LONG:
        case ATOMTYPE_FLOAT: out[i] = a; break;
        case ATOMTYPE_SEMI: atom_setsym(&out[i], gensym(";")); break;
        case ATOMTYPE_COMMA: atom_setsym(&out[i], gensym(",")); break;
        // A dollar atom holding 3 becomes the symbol $3.
        case ATOMTYPE_DOLLAR: atom_setsym(&out[i], gensym(("$" + std::to_string(a.a_w.w_long)).c_str())); break;
        case ATOMTYPE_DOLLSYM: {
            const char *name = a.a_w.w_sym && a.a_w.w_sym->s_name ? a.a_w.w_sym->s_name : "";
            TextBuilder text;
            text.push('$');
            TextBuilder escaped;
            text.append(symbolEscape(name, 0, escaped) ? escaped.text() : name);
            atom_setsym(&out[i], textSymbol(text));
            break;
        }
        default: break; // objects: the slot is the caller's
        }
    }
    return n;
}

int32_t atombuf_misc(t_atombuf *x) {
    t_atom_long n = countOf(x);
    int32_t flags = 0;
    if (n > 0 && x->a_argv[0].a_type == ATOMTYPE_SYM &&
        (x->a_argv[0].a_w.w_sym == gensym("patcher") || x->a_argv[0].a_w.w_sym == gensym("p")))
        flags |= 1;
    // Stops one short of the end, so a separator in last place does not count: "foo ;" gives 0,
    // while "p ; x" gives 1 + 2 = 3.
    for (t_atom_long i = 0; i + 1 < n; ++i) {
        if (x->a_argv[i].a_type == ATOMTYPE_SEMI || x->a_argv[i].a_type == ATOMTYPE_COMMA) {
            flags |= 2;
            break;
        }
    }
    return flags;
}

// The token and atom work areas of atombuf_text, one per thread and made on
// first use: every box made from text reads its text here, and 96 KB taken
// from the allocator and given back at each box cost more than the reading.
// Nothing called while they are in use reads a text into them again. The
// atom area holds one atom more than a box keeps, to tell a longer text.
struct TextWorkTag;
struct TextAtomsTag;

t_max_err atombuf_text(t_atombuf **x, char **text, t_atom_long length) {
    if (!x || !text || !*text || length < 0) return KERNEL_ERR_GENERIC;
    char *work = tessel::kernel::threadBuffer<kTokenBufferSize, TextWorkTag>();
    auto *atoms = reinterpret_cast<t_atom *>(
        tessel::kernel::threadBuffer<size_t(kMaxTextAtoms + 1) * sizeof(t_atom), TextAtomsTag>());
    if (!work || !atoms) return KERNEL_ERR_OUT_OF_MEM;
    // The whole text in one form, read in one call rather than a call per
    // atom; nothing it calls can move the text.
    t_atom_long n = tessel::kernel::readTextAtoms(work, *text, length, atoms, kMaxTextAtoms + 1);
    // The text goes on past what a box holds: the first 4,096 atoms are kept.
    if (n > kMaxTextAtoms) {
        postBug("atombuf_text");
        n = kMaxTextAtoms;
    }
    // The atoms must be copied out, because the next text read on this thread overwrites the work
    // area.
    t_atombuf *fresh = atombuf_new(n, atoms);
    if (!fresh) return KERNEL_ERR_OUT_OF_MEM;
    installed(x, fresh);
    return KERNEL_ERR_NONE;
}

int32_t atombuf_totext(t_atombuf *x, t_handle h, t_atom_long *length) {
    if (!h || !length) return 1;
    *length = 0;
    t_atom_long n = countOf(x);
    // Four bytes an atom is only a first estimate; the handle is cut to the written length at the
    // end.
    sysmem_resizehandle(h, uint64_t(n) * 4);
    ListTextWriter writer(h);
    for (t_atom_long i = 0; i < n; ++i)
        if (!writer.add(x->a_argv[i])) break;
    writer.finish();
    if (writer.failed()) {
        // A partial text is not handed out: the handle shrinks to one byte and the length stays 0.
        sysmem_resizehandle(h, 1);
        return 1;
    }
    sysmem_resizehandle(h, writer.length());
    *length = t_atom_long(writer.length());
    return 0;
}

void *atombuf_eval(t_atombuf *x, t_atom_long argc, t_atom *argv, void *receiver) {
    t_atom_long n = countOf(x);
    if (n == 0) return nullptr;
    auto *r = static_cast<t_object *>(receiver);
    if (argc <= 0 || !argv) return atombuf_eval_imp(n, x->a_argv, 0, nullptr, r);
    if (argc > kMaxEvalArgs) argc = kMaxEvalArgs;
    t_atom frame[kMaxEvalArgs + 1];
    // Slot 0 is a filler, so argument i sits at frame[i + 1]. The argc passed on leaves the filler
    // out; 25 arguments are cut to 19.
    atom_setlong(&frame[0], 0);
    for (t_atom_long i = 0; i < argc; ++i) frame[i + 1] = argv[i];
    return atombuf_eval_imp(n, x->a_argv, argc, frame, r);
}

int32_t atombuf_substargs(t_atombuf *x, t_atom_long argc, t_atom *argv, char marker, int32_t keep) {
    int32_t changed = 0;
    for (t_atom_long i = 0; i < countOf(x); ++i)
        if (atom_substarg(&x->a_argv[i], argc, argv, marker, keep, 0)) changed = 1;
    return changed;
}

int32_t atombuf_replacepoundargs(t_atombuf *x, t_atom_long argc, t_atom *argv) {
    return atombuf_substargs(x, argc, argv, '#', 0);
}

t_atombuf *binbuf_toatombuf(t_binbuf *b) {
    if (!b || !b->handle || !*b->handle) return nullptr;
    // The binbuf's count serves as an upper limit. Reading may stop sooner, and the count is then
    // set to the atoms really read.
    t_atombuf *x = allocate(b->count);
    if (!x) return nullptr;
    t_atom_long p = 0, v = 0;
    t_atom_long n = 0;
    while (n < x->a_argc && !binbuf_getatom(b, &p, &v, &x->a_argv[n])) ++n;
    x->a_argc = int32_t(n);
    return x;
}

// Works in two ways. With *dstc > 0 and a block in *dstv it fills that block, so 5 atoms into room
// for 3 yields 3. Otherwise it allocates a block, which the caller must free.
t_max_err cloneatoms(t_atom_long srcc, const t_atom *srcv, t_atom_long *dstc, t_atom **dstv) {
    if (!dstc || !dstv || srcc < 0 || (srcc > 0 && !srcv)) return KERNEL_ERR_GENERIC;
    t_atom_long n = srcc;
    t_atom *out = nullptr;
    if (*dstc > 0 && *dstv) {
        if (n > *dstc) n = *dstc;
        out = *dstv;
    } else if (n > 0) {
        out = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(n) * sizeof(t_atom)));
        if (!out) {
            *dstc = 0;
            return KERNEL_ERR_GENERIC;
        }
    }
    if (n > 0) std::memmove(out, srcv, size_t(n) * sizeof(t_atom));
    *dstc = n;
    *dstv = out;
    static t_symbol *const objectClone = gensym("object_clone");
    for (t_atom_long i = 0; i < n; ++i) {
        t_atom &a = out[i];
        if (a.a_type != ATOMTYPE_OBJ || !a.a_w.w_obj) continue;
        t_object *source = a.a_w.w_obj;
        void *cloned = tessel::object::isLiveObject(source) ? object_method(source, objectClone) : nullptr;
        // A failed clone is posted but is not an error: the atom keeps its object type with a null
        // object, so readers of the copy must expect null.
        if (!cloned) {
            t_symbol *name = tessel::object::isLiveObject(source) ? object_classname(source) : nullptr;
            debugPost("cloneatoms: non-clonable object; class is %s", name && name->s_name ? name->s_name : "");
        }
        // Never the source's object: the copy must not share what another owns.
        a.a_w.w_obj = static_cast<t_object *>(cloned);
    }
    return KERNEL_ERR_NONE;
}

namespace {

// Truncation toward zero through 32 bits; out of range gives INT32_MIN, as
// the atom layer converts.
int32_t truncate32(double f) {
    // The lower bound lies one below INT32_MIN because -2147483648.5 still truncates into range.
    // NaN fails both comparisons and so also gives INT32_MIN, never reaching the undefined cast.
    if (!(f > -2147483649.0 && f < 2147483648.0)) return INT32_MIN;
    return int32_t(f);
}

bool longEqualsFloat(t_atom_long l, double f) {
    if (std::isnan(f)) return false;
    double whole;
    double fraction = std::modf(std::fabs(f), &whole);
    // The tolerance applies only away from zero: 3.0005 equals 3, but 2.9999 truncates to 2 and
    // does not. A long outside the 32-bit range equals no float.
    return t_atom_long(truncate32(f)) == l && fraction < 0.001;
}

} // namespace

int32_t atom_equals(const t_atom *a, const t_atom *b) {
    if (!a || !b) return 0;
    switch (a->a_type) {
    // Symbols are compared by pointer, not by text.
    case ATOMTYPE_SYM: return b->a_type == ATOMTYPE_SYM && a->a_w.w_sym == b->a_w.w_sym;
    case ATOMTYPE_LONG:
        if (b->a_type == ATOMTYPE_LONG) return a->a_w.w_long == b->a_w.w_long;
        if (b->a_type == ATOMTYPE_FLOAT) return longEqualsFloat(a->a_w.w_long, b->a_w.w_float);
        return 0;
    case ATOMTYPE_FLOAT:
        // Two floats must match exactly: 1.0 and 1.0005 differ, though the long 1 equals both.
        if (b->a_type == ATOMTYPE_FLOAT) return a->a_w.w_float == b->a_w.w_float;
        if (b->a_type == ATOMTYPE_LONG) return longEqualsFloat(b->a_w.w_long, a->a_w.w_float);
        return 0;
    // Objects, separators and dollar atoms equal nothing, not even themselves.
    default: return 0;
    }
}
