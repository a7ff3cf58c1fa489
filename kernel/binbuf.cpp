// Binbufs: the packed storage of a message list and the operations that
// add, read and remove atoms. One handle holds a type area (one byte per
// atom, then a 0 byte, padded) followed by a value area (8 bytes for each
// valued atom, in atom order); appends grow the type area with a reserve so
// that a list built atom by atom moves its values rarely.
#include "kernel/binbuf.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <vector>

#include "kernel/dispatch.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/legacy_class.h"
#include "tessel/object/object.h"

using namespace tessel::kernel;

namespace {

std::atomic<t_class *> binbufClass{nullptr};

constexpr int32_t kInitialSize = 8;
constexpr t_atom_long kMaxInsert = 4096;
constexpr int kMaxVinsert = 32;

bool usable(const t_binbuf *x) { return x && x->handle && *x->handle; }

char *data(t_binbuf *x) { return *x->handle; }

int64_t roundUp8(int64_t n) { return (n + 7) & ~int64_t(7); }

void binbufDestroy(t_binbuf *x) {
    sysmem_freehandle(x->handle);
    x->handle = nullptr;
}

t_max_err setMessage(t_binbuf *x, t_symbol *s, t_atom_long argc, t_atom *argv) { return binbuf_set(x, s, argc, argv); }
t_max_err appendMessage(t_binbuf *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    return binbuf_append(x, s, argc, argv);
}

// An older kernel class, built through the pending-class builder into
// "nobox"; its constructor entry lets it be made by name as well.
// A build that failed for want of memory is tried again by the next
// binbuf_new, so that a process that ran short once can still make binbufs.
void initClass() {
    static std::mutex building;
    std::lock_guard<std::mutex> hold(building);
    if (binbufClass) return;
    [] {
        static t_messlist constructor{};
        static t_messlist *handle = nullptr;
        t_symbol *name = gensym("binbuf");
        constructor.m_sym = name;
        constructor.m_fun = reinterpret_cast<method>(binbuf_new);
        class_build_begin(&constructor, name, 0, nullptr);
        class_build_setup(name, reinterpret_cast<method>(binbufDestroy), int32_t(sizeof(t_binbuf)), 1);
        class_build_addmess(reinterpret_cast<method>(setMessage), gensym("set"), ATOMTYPE_GIMME, 0);
        class_build_addmess(reinterpret_cast<method>(appendMessage), gensym("append"), ATOMTYPE_GIMME, 0);
        class_build_end(&handle);
        if (!handle) return;
        auto *c = reinterpret_cast<t_class *>(handle[0].m_sym);
        class_noinlet(&c);
        binbufClass.store(c, std::memory_order_release);
    }();
}

// A symbol "#d" (d a digit) becomes the numbered dollar d, "#d" and a
// non-digit a named dollar of the text after '#'.
void convertPoundSymbols(t_atom *atoms, t_atom_long n) {
    for (t_atom_long i = 0; i < n; ++i) {
        t_atom &a = atoms[i];
        if (a.a_type != ATOMTYPE_SYM || !a.a_w.w_sym || !a.a_w.w_sym->s_name) continue;
        const char *t = a.a_w.w_sym->s_name;
        if (t[0] != '#' || t[1] < '0' || t[1] > '9') continue;
        if (t[2] == 0) {
            a.a_type = ATOMTYPE_DOLLAR;
            a.a_w.w_long = t[1] - '0';
        } else if (t[2] < '0' || t[2] > '9') {
            a.a_type = ATOMTYPE_DOLLSYM;
            a.a_w.w_sym = gensym(t + 1);
        }
    }
}

t_max_err insertMessage(t_binbuf *x, t_atom_long argc, t_atom *argv) {
    if (!usable(x) || argc <= 0 || !argv) return argc <= 0 ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
    if (argc > kMaxInsert) {
        objectWarn(nullptr, "message too long");
        argc = kMaxInsert;
    }
    convertPoundSymbols(argv, argc);
    std::vector<t_atom> message(argv, argv + argc);
    t_atom semi{};
    semi.a_type = ATOMTYPE_SEMI;
    message.push_back(semi);
    return binbufStore(x, t_atom_long(message.size()), message.data(), true);
}

} // namespace

namespace tessel::kernel {

t_symbol *symbolUnescape(t_symbol *s) {
    if (!s || !s->s_name || !std::strchr(s->s_name, '\\')) return s;
    const char *t = s->s_name;
    size_t n = std::strlen(t);
    std::vector<char> out;
    out.reserve(n + 1);
    for (size_t i = 0; i < n; ++i) {
        if (t[i] == '\\') {
            if (++i == n) break;
        }
        out.push_back(t[i]);
    }
    out.push_back(0);
    return gensym(out.data());
}

void convertListSymbols(t_atom *atoms, t_atom_long n) {
    for (t_atom_long i = 0; i < n; ++i) {
        t_atom &a = atoms[i];
        if (a.a_type != ATOMTYPE_SYM || !a.a_w.w_sym || !a.a_w.w_sym->s_name) continue;
        const char *t = a.a_w.w_sym->s_name;
        if (t[0] == ';' || t[0] == ',') {
            a.a_type = t[0] == ';' ? ATOMTYPE_SEMI : ATOMTYPE_COMMA;
            a.a_w.w_long = 0;
            continue;
        }
        if (t[0] == '$' && t[1] >= '1' && t[1] <= '9') {
            if (t[2] == 0) {
                a.a_type = ATOMTYPE_DOLLAR;
                a.a_w.w_long = t[1] - '0';
                continue;
            }
            if (t[2] < '1' || t[2] > '9') {
                a.a_type = ATOMTYPE_DOLLSYM;
                a.a_w.w_sym = symbolUnescape(gensym(t + 1));
                continue;
            }
        }
        a.a_w.w_sym = symbolUnescape(a.a_w.w_sym);
    }
}

t_max_err binbufStore(t_binbuf *x, t_atom_long n, const t_atom *atoms, bool reserve) {
    if (!usable(x)) return KERNEL_ERR_GENERIC;
    if (n <= 0) return KERNEL_ERR_NONE;
    // Type bytes are one byte: an atom whose tag does not fit, or the tag 0
    // that ends the list, cannot be stored and is left out.
    int64_t kept = 0, valued = 0;
    for (t_atom_long i = 0; i < n; ++i) {
        int type = atoms[i].a_type;
        if (type <= 0 || type > 255) continue;
        ++kept;
        if (isValuedType(type)) ++valued;
    }
    if (kept == 0) return KERNEL_ERR_NONE;

    int64_t typesize = x->typesize;
    int64_t needed = roundUp8(int64_t(x->count) + kept + 1);
    if (needed > typesize) typesize = reserve ? needed + ((needed / 4) & ~int64_t(7)) : needed;
    int64_t growth = typesize - x->typesize;
    int64_t used = int64_t(x->used) + growth + 8 * valued;
    if (used > INT32_MAX || sysmem_resizehandle(x->handle, uint64_t(used)) != KERNEL_ERR_NONE) {
        objectWarn(nullptr, "couldn't grow binbuf to %ld", long(used));
        return KERNEL_ERR_GENERIC;
    }
    char *d = data(x);
    int64_t valueBytes = int64_t(x->used) - x->typesize;
    if (growth > 0) {
        std::memmove(d + typesize, d + x->typesize, size_t(valueBytes));
        std::memset(d + x->typesize, 0, size_t(growth));
    }
    char *types = d + x->count;
    char *values = d + typesize + valueBytes;
    for (t_atom_long i = 0; i < n; ++i) {
        int type = atoms[i].a_type;
        if (type <= 0 || type > 255) continue;
        *types++ = char(type);
        if (isValuedType(type)) {
            std::memcpy(values, &atoms[i].a_w, 8);
            values += 8;
        }
    }
    *types = 0;
    x->typesize = int32_t(typesize);
    x->count += int32_t(kept);
    x->used = int32_t(used);
    return KERNEL_ERR_NONE;
}

} // namespace tessel::kernel

t_binbuf *binbuf_new() {
    if (!binbufClass.load(std::memory_order_acquire)) initClass();
    auto *x = static_cast<t_binbuf *>(object_alloc(binbufClass.load(std::memory_order_acquire)));
    if (!x) return nullptr;
    x->handle = sysmem_newhandleclear(kInitialSize);
    if (!x->handle || !*x->handle) {
        object_free(x);
        return nullptr;
    }
    x->typesize = kInitialSize;
    x->count = 0;
    x->used = kInitialSize;
    return x;
}

void binbuf_clear(t_binbuf *x) {
    if (!usable(x)) return;
    sysmem_resizehandle(x->handle, kInitialSize);
    std::memset(data(x), 0, kInitialSize);
    x->typesize = kInitialSize;
    x->count = 0;
    x->used = kInitialSize;
}

t_max_err binbuf_append(t_binbuf *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!usable(x) || argc < 0 || (argc > 0 && !argv)) return KERNEL_ERR_GENERIC;
    convertListSymbols(argv, argc);
    return binbufStore(x, argc, argv, true);
}

t_max_err binbuf_set(t_binbuf *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!usable(x) || argc < 0 || (argc > 0 && !argv)) return KERNEL_ERR_GENERIC;
    binbuf_clear(x);
    convertListSymbols(argv, argc);
    return binbufStore(x, argc, argv, false);
}

t_max_err binbuf_insert(t_binbuf *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    return insertMessage(x, argc, argv);
}

t_max_err binbuf_vinsert(t_binbuf *x, const char *fmt, ...) {
    if (!usable(x) || !fmt) return KERNEL_ERR_GENERIC;
    t_atom atoms[kMaxVinsert];
    int n = 0;
    va_list ap;
    va_start(ap, fmt);
    for (const char *f = fmt; *f && n < kMaxVinsert; ++f) {
        switch (*f) {
        case 'l': atom_setlong(&atoms[n++], va_arg(ap, int32_t)); break;
        case 'f': atom_setfloat(&atoms[n++], double(float(va_arg(ap, double)))); break;
        case 's': atom_setsym(&atoms[n++], va_arg(ap, t_symbol *)); break;
        case 'o': atom_setobj(&atoms[n++], va_arg(ap, void *)); break;
        default: break;
        }
    }
    va_end(ap);
    return insertMessage(x, n, atoms);
}

t_max_err binbuf_inshandle(t_binbuf *x, t_handle h, t_atom_long count) {
    if (!usable(x) || !h || !*h || count < 0) return KERNEL_ERR_GENERIC;
    t_atom_long available = t_atom_long(sysmem_handlesize(h) / sizeof(int32_t));
    if (count > available) count = available;
    t_max_err result = KERNEL_ERR_NONE;
    t_atom step[128];
    for (t_atom_long done = 0; done < count;) {
        t_atom_long n = count - done < 128 ? count - done : 128;
        for (t_atom_long i = 0; i < n; ++i) {
            int32_t v;
            std::memcpy(&v, *h + (done + i) * 4, 4);
            atom_setlong(&step[i], v);
        }
        // A step that cannot be stored is skipped; the rest still go in.
        if (binbufStore(x, n, step, true) != KERNEL_ERR_NONE) result = KERNEL_ERR_GENERIC;
        done += n;
    }
    return result;
}

int32_t binbuf_getatom(t_binbuf *x, t_atom_long *typeindex, t_atom_long *valueoffset, t_atom *a) {
    if (!usable(x) || !typeindex || !valueoffset || !a) return 1;
    t_atom_long p = *typeindex, v = *valueoffset;
    if (p < 0 || p >= x->count) {
        a->a_type = ATOMTYPE_NOTHING;
        a->a_w.w_long = 0;
        return 1;
    }
    const char *d = data(x);
    int type = static_cast<unsigned char>(d[p]);
    a->a_type = int16_t(type);
    a->a_w.w_long = 0;
    if (isValuedType(type)) {
        if (v < 0 || x->typesize + v + 8 > x->used) {
            a->a_type = ATOMTYPE_NOTHING;
            return 1;
        }
        std::memcpy(&a->a_w, d + x->typesize + v, 8);
        *valueoffset = v + 8;
    }
    *typeindex = p + 1;
    return 0;
}

t_max_err binbuf_delete(t_binbuf *x, t_atom_long from, t_atom_long to, t_atom_long fromvalue, t_atom_long tovalue) {
    if (!usable(x) || from < 0 || to < from || to > x->count || fromvalue < 0 || tovalue < fromvalue)
        return KERNEL_ERR_GENERIC;
    // The value offsets must be those of the removed atoms, or the values of
    // the atoms that stay would no longer match their types.
    char *d = data(x);
    t_atom_long before = 0, inside = 0;
    for (t_atom_long i = 0; i < to; ++i)
        if (isValuedType(static_cast<unsigned char>(d[i]))) ++(i < from ? before : inside);
    if (fromvalue != 8 * before || tovalue != 8 * (before + inside)) return KERNEL_ERR_GENERIC;
    if (from == to) return KERNEL_ERR_NONE;

    int64_t removed = to - from;
    int64_t shrink = removed & ~int64_t(1);
    int64_t typesize = x->typesize, newTypesize = typesize - shrink;
    int64_t valueBytes = int64_t(x->used) - typesize;
    std::memmove(d + from, d + to, size_t(typesize - to));
    std::memset(d + typesize - removed, 0, size_t(removed - shrink));
    std::memmove(d + newTypesize, d + typesize, size_t(fromvalue));
    std::memmove(d + newTypesize + fromvalue, d + typesize + tovalue, size_t(valueBytes - tovalue));
    x->count -= int32_t(removed);
    int64_t used = int64_t(x->used) - shrink - (tovalue - fromvalue);
    if (used < kInitialSize) {
        // Only a list without values gets this small: the type area is padded
        // back to 8 bytes, so that the values still start where it ends.
        std::memset(d + x->count, 0, size_t(kInitialSize - x->count));
        newTypesize = used = kInitialSize;
    }
    x->typesize = int32_t(newTypesize);
    x->used = int32_t(used);
    sysmem_resizehandle(x->handle, uint64_t(x->used));
    if (x->count == 0) data(x)[0] = 0;
    return KERNEL_ERR_NONE;
}

int32_t binbuf_gethandle(t_binbuf *x, t_handle *h, t_atom_long *count, t_symbol *s) {
    if (!usable(x) || !h || !count) return 1;
    t_atom_long p = 0, v = 0;
    t_atom a;
    if (binbuf_getatom(x, &p, &v, &a) || a.a_type != ATOMTYPE_SYM || a.a_w.w_sym != s) return 1;
    t_atom_long startP = p, startV = v, n = 0;
    int32_t ended;
    while (!(ended = binbuf_getatom(x, &p, &v, &a)) && a.a_type == ATOMTYPE_LONG) ++n;
    if (!ended) postWarning("extra baggage after table");
    // Room for 8 bytes per value; the data is the 4-byte values.
    t_handle out = sysmem_newhandle(uint64_t(n) * 8);
    if (!out || (n > 0 && !*out)) {
        sysmem_freehandle(out);
        return 1;
    }
    sysmem_resizehandle(out, uint64_t(n) * 4);
    p = startP;
    v = startV;
    for (t_atom_long i = 0; i < n; ++i) {
        binbuf_getatom(x, &p, &v, &a);
        auto low = int32_t(uint32_t(uint64_t(a.a_w.w_long)));
        std::memcpy(*out + i * 4, &low, 4);
    }
    *h = out;
    *count = n;
    return 0;
}

int32_t binbuf_hasfileheader(t_binbuf *x) {
    t_atom_long p = 0, v = 0;
    t_atom a;
    if (binbuf_getatom(x, &p, &v, &a) || a.a_type != ATOMTYPE_SYM) return 0;
    for (const char *name : {"tessel", "new", "#N", "table"})
        if (a.a_w.w_sym == gensym(name)) return 1;
    return 0;
}

// --- evaluation ---

namespace {

// Process-wide and only counted: relaxed order is enough for a unique number.
std::atomic<t_atom_long> evaluationCounter{0};

constexpr t_atom_long kFrameSize = 10;
constexpr t_atom_long kEvalStack = 4096;
constexpr t_atom_long kLocalStack = 256;

// A message stack of n atoms: on the caller's stack up to kLocalStack atoms.
class MessageStack {
public:
    explicit MessageStack(t_atom_long n) : n_(n) {
        if (n > kLocalStack) heap_ = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(n) * sizeof(t_atom)));
    }
    ~MessageStack() { sysmem_freeptr(heap_); }
    MessageStack(const MessageStack &) = delete;
    MessageStack &operator=(const MessageStack &) = delete;
    t_atom *atoms() { return n_ > kLocalStack ? heap_ : local_; }
    t_atom_long size() const { return n_; }

private:
    t_atom_long n_;
    t_atom *heap_ = nullptr;
    t_atom local_[kLocalStack];
};

} // namespace

t_atom *argpad(t_atom_long argc, t_atom *argv, t_atom_long *framecount, t_atom *frame) {
    if (!frame) return nullptr;
    if (!argv || argc < 0) argc = 0;
    atom_setlong(&frame[0], evaluationCounter.fetch_add(1, std::memory_order_relaxed) + 1);
    for (t_atom_long i = 1; i < kFrameSize; ++i) {
        if (i <= argc)
            frame[i] = argv[i - 1];
        else
            atom_setlong(&frame[i], 0);
    }
    if (framecount) *framecount = kFrameSize;
    return frame + kFrameSize;
}

void *binbuf_eval(t_binbuf *x, t_atom_long argc, t_atom *argv, void *receiver) {
    if (!usable(x)) return nullptr;
    t_atom frame[kFrameSize];
    argpad(argc, argv, nullptr, frame);
    MessageStack stack(kEvalStack);
    if (!stack.atoms()) return nullptr;
    return binbufEvaluateLive(x, kFrameSize - 1, frame, static_cast<t_object *>(receiver), stack.atoms(),
                              stack.size());
}

void *binbuf_make(t_binbuf *x, t_atom_long argc, t_atom *frame, void *receiver) {
    if (!usable(x)) return nullptr;
    MessageStack stack(kEvalStack);
    if (!stack.atoms()) return nullptr;
    return binbufEvaluateLive(x, frame ? argc : 0, frame, static_cast<t_object *>(receiver), stack.atoms(),
                              stack.size());
}

void *binbuf_evalwithargs(t_binbuf *x, t_atom *args, void *receiver) {
    if (!usable(x)) return nullptr;
    t_atom frame[kFrameSize];
    argpad(args ? kFrameSize - 1 : 0, args, nullptr, frame);
    MessageStack stack(t_atom_long(x->used) + 20);
    if (!stack.atoms()) return nullptr;
    return binbufEvaluateLive(x, kFrameSize - 1, frame, static_cast<t_object *>(receiver), stack.atoms(),
                              stack.size());
}

void *binbuf_evalfile(t_binbuf *x, t_atom_long argc, t_atom *argv) {
    if (!usable(x)) return nullptr;
    t_atom_long p = 0, v = 0;
    t_atom first;
    if (!binbuf_getatom(x, &p, &v, &first) && first.a_type == ATOMTYPE_SYM && first.a_w.w_sym == gensym("table"))
        return nullptr;
    if (!argv || argc < 0) argc = 0;
    std::vector<t_atom> frame(size_t(argc) + 1);
    atom_setlong(&frame[0], evaluationCounter.fetch_add(1, std::memory_order_relaxed) + 1);
    for (t_atom_long i = 0; i < argc; ++i) frame[size_t(i) + 1] = argv[i];
    MessageStack stack(kEvalStack);
    if (!stack.atoms()) return nullptr;
    void *result = binbufEvaluateLive(x, argc, frame.data(), nullptr, stack.atoms(), stack.size());
    return result && result == newestObject() ? result : nullptr;
}
