// Message-list evaluation over packed binbuf storage and over atom arrays,
// and the substitution of $-arguments. The evaluator keeps no shared state:
// its positions are offsets, read again after every message it sends, so a
// message may grow or move the list it comes from.
#include "tessel/kernel/message_eval.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/binbuf.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/user_alert.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using tessel::kernel::isValuedType;
using tessel::kernel::postError;

namespace {

// The stack holds 4096 atoms, not counting the receiver's name. A 4097th atom makes evaluate post
// the overflow and drop that whole message, not just its tail.
constexpr t_atom_long kBinbufStack = 4096;
// atombuf_eval_imp asks for one slot more than its list has atoms, so lists of up to 256 atoms use
// the local array and a list of 257 goes to the heap.
constexpr t_atom_long kStackOnCaller = 257;
constexpr t_atom_long kMaxMessageAtoms = INT16_MAX; // what typed dispatch takes in one message
constexpr size_t kMaxSymbolText = 32767;

// Packed storage: type bytes from the start of the data, values from the
// value offset on. Bounds come from the handle's current size.
// With a binbuf, its type-area size is read at every atom too: a message
// that grows the binbuf's type area moves the values up.
class PackedSource {
public:
    PackedSource(t_handle h, t_atom_long valueoffset) : h_(h), valueoffset_(valueoffset) {}
    // Keeping the binbuf itself in live_ is what lets next refresh the value offset. The handle
    // constructor leaves live_ null, and its offset then stays fixed for the whole evaluation.
    explicit PackedSource(t_binbuf *x) : h_(x->handle), valueoffset_(x->typesize), live_(x) {}
    bool next(t_atom &a) {
        if (live_) valueoffset_ = live_->typesize;
        if (!h_ || !*h_) return false;
        uint64_t size = sysmem_handlesize(h_);
        // A negative value offset also stops here, because type_ starts at 0. The unsigned sum
        // below therefore never starts from a negative offset.
        if (type_ >= valueoffset_ || uint64_t(type_) >= size) return false;
        int type = static_cast<unsigned char>((*h_)[type_]);
        // A zero type byte ends the list even when the type area has room left.
        if (type == 0) return false;
        a.a_type = int16_t(type);
        // Types without a stored value still hand out a defined value word of 0.
        a.a_w.w_long = 0;
        if (isValuedType(type)) {
            // Values are packed without gaps for the atoms that have none. With a value offset of
            // 256, the first valued atom is read at 256 and the second at 264, whatever unvalued
            // atoms stand between them.
            uint64_t at = uint64_t(valueoffset_) + uint64_t(value_);
            if (at + 8 > size) return false;
            // The value offset need not be a multiple of 8, so the word is copied bytewise instead
            // of being read through a cast pointer.
            std::memcpy(&a.a_w, *h_ + at, 8);
            value_ += 8;
        }
        ++type_;
        return true;
    }
    static constexpr bool kArrayForm = false;

private:
    t_handle h_;
    t_atom_long valueoffset_;
    t_binbuf *live_ = nullptr;
    t_atom_long type_ = 0;
    t_atom_long value_ = 0;
};

class ArraySource {
public:
    // A null array counts as empty. The array is borrowed and its address is read once, so it must
    // stay in place until the evaluation ends.
    ArraySource(t_atom_long n, const t_atom *atoms) : n_(atoms ? n : 0), atoms_(atoms) {}
    bool next(t_atom &a) {
        if (i_ >= n_) return false;
        a = atoms_[i_++];
        return true;
    }
    static constexpr bool kArrayForm = true;

private:
    t_atom_long n_;
    const t_atom *atoms_;
    t_atom_long i_ = 0;
};

t_symbol *dollarSymbol(t_atom_long n) {
    // The longest 64-bit number takes 20 characters with its sign, so 32 bytes hold it with the
    // dollar and the terminator.
    char buf[32];
    std::snprintf(buf, sizeof buf, "$%lld", static_cast<long long>(n));
    return gensym(buf);
}

// "#i" or "#f" and a digit 1 to 9: a placeholder for a number argument.
int placeholderKind(const t_symbol *s) {
    if (!s || !s->s_name) return 0;
    const char *t = s->s_name;
    // The tests run left to right and stop at the first mismatch, so a name shorter than three
    // characters is not read past its terminator. Only the third character is checked as a digit,
    // so "#i10" counts as a placeholder too.
    if (t[0] != '#' || (t[1] != 'i' && t[1] != 'f') || t[2] < '1' || t[2] > '9') return 0;
    return t[1];
}

// The receiver named by an atom, or null after posting why there is none.
t_object *receiverOf(const t_atom &a, t_atom_long argc, t_atom *argv) {
    t_symbol *name = nullptr;
    switch (a.a_type) {
    case ATOMTYPE_SYM: name = a.a_w.w_sym; break;
    case ATOMTYPE_DOLLAR: {
        t_atom_long n = a.a_w.w_long;
        // Arguments are counted from 1 here: $1 is argv[1] and $argc is argv[argc], so the array
        // must hold argc + 1 atoms. $0 names no receiver.
        if (n < 1 || n > argc || !argv) {
            postError("%s: argument out of range", atom_string(&a));
            return nullptr;
        }
        if (argv[n].a_type != ATOMTYPE_SYM) {
            postError("%s: not a symbol", atom_string(&argv[n]));
            return nullptr;
        }
        name = argv[n].a_w.w_sym;
        break;
    }
    case ATOMTYPE_DOLLSYM:
        name = dollsym_expand(a.a_w.w_sym, argc, argv);
        if (!name) {
            postError("%s: argument out of range", atom_string(&a));
            return nullptr;
        }
        break;
    default: postError("%s: not a symbol", atom_string(&a)); return nullptr;
    }
    // A symbol names a receiver only while an object is bound to its s_thing. An unbound name is
    // posted, and evaluate then skips that message.
    if (!name || !name->s_thing) {
        postError("%s: no such object", name && name->s_name ? name->s_name : "");
        return nullptr;
    }
    return static_cast<t_object *>(name->s_thing);
}

// One message from the stack: a leading symbol is the selector; a leading
// number alone is "int" or "float", with more atoms a "list".
void *send(t_object *receiver, t_atom *stack, t_atom_long n) {
    // The count is narrowed to int16_t below, so a larger one must be refused before it can wrap
    // to a negative number.
    if (n > kMaxMessageAtoms) {
        postError("Message stack overflow");
        return nullptr;
    }
    const t_atom &first = stack[0];
    switch (first.a_type) {
    case ATOMTYPE_SYM: return typedmess(receiver, first.a_w.w_sym, int16_t(n - 1), stack + 1);
    case ATOMTYPE_LONG: return typedmess(receiver, gensym(n == 1 ? "int" : "list"), int16_t(n), stack);
    case ATOMTYPE_FLOAT: return typedmess(receiver, gensym(n == 1 ? "float" : "list"), int16_t(n), stack);
    default: postError("badly formed message"); return nullptr;
    }
}

// Each pass of the outer loop handles one message. With no receiver given, "foo 1 2, bang; baz 3"
// sends list 1 2 and then bang to foo, since a comma keeps the receiver, and sends int 3 to baz,
// since a semicolon clears it. The value returned is that of the last send; a skipped or empty
// message leaves the earlier result in place.
template <typename Source>
void *evaluate(Source src, t_atom_long argc, t_atom *argv, t_object *receiver, t_atom *stack,
               t_atom_long stacksize) {
    constexpr bool arrayForm = Source::kArrayForm;
    if (!argv) argc = 0;
    void *result = nullptr;
    t_atom a;
    for (;;) {
        // This read only finds the start of a message. Leading or doubled separators are consumed
        // here and send nothing.
        if (!src.next(a)) return result;
        if (a.a_type == ATOMTYPE_SEMI) {
            receiver = nullptr;
            continue;
        }
        if (a.a_type == ATOMTYPE_COMMA) continue;

        bool drop = false, atEnd = false;
        t_atom_long n = 0;
        bool haveAtom = true;
        if (!receiver) {
            receiver = receiverOf(a, argc, argv);
            drop = !receiver;
            // The atom just read was the receiver's name, so the inner loop must fetch a new one.
            // When a receiver is already set, haveAtom stays true and this same atom opens the
            // message.
            haveAtom = false;
        }
        // The atoms up to the next separator: the message, or skipped.
        int16_t separator = ATOMTYPE_NOTHING;
        for (;;) {
            if (!haveAtom) {
                if (!src.next(a)) {
                    atEnd = true;
                    break;
                }
            }
            haveAtom = false;
            if (a.a_type == ATOMTYPE_SEMI || a.a_type == ATOMTYPE_COMMA) {
                separator = a.a_type;
                break;
            }
            // A dropped message is still read up to its separator, so that the next one starts at
            // the right atom.
            if (drop) continue;
            t_atom out = a;
            switch (a.a_type) {
            case ATOMTYPE_LONG:
            case ATOMTYPE_FLOAT: break;
            case ATOMTYPE_SYM:
                // Only atom arrays turn "#i1" into 0 and "#f1" into 0.0. In packed storage these
                // stay ordinary symbols.
                if (arrayForm) {
                    if (int kind = placeholderKind(a.a_w.w_sym)) {
                        if (kind == 'i')
                            atom_setlong(&out, 0);
                        else
                            atom_setfloat(&out, 0.0);
                    }
                }
                break;
            case ATOMTYPE_DOLLAR: {
                t_atom_long k = a.a_w.w_long;
                // An argument replaces the dollar atom whole and keeps its own type. With argc 2,
                // $3 is posted as out of range and travels on as the symbol "$3", so the message
                // is still sent.
                if (k >= 1 && k <= argc) {
                    out = argv[k];
                } else {
                    if (arrayForm)
                        postError("\"$\" variable out of range (%ld)", long(k));
                    else
                        postError("\"$\" variable out of range");
                    atom_setsym(&out, dollarSymbol(k));
                }
                break;
            }
            case ATOMTYPE_DOLLSYM: {
                t_symbol *s = dollsym_expand(a.a_w.w_sym, argc, argv);
                if (!s) {
                    postError(arrayForm ? "\"$\" symbol variable out of range" : "\"$\" variable out of range");
                    // An unexpandable symbol goes out with its stored text, for example "3foo"
                    // when there are only two arguments.
                    s = a.a_w.w_sym;
                }
                atom_setsym(&out, s);
                break;
            }
            default:
                if (arrayForm)
                    postError("bad argument (%d)", int(a.a_type));
                else
                    postError("%s: bad argument", atom_string(&a));
                drop = true;
                continue;
            }
            if (n >= stacksize) {
                if (!arrayForm) tessel::kernel::alertUser("Message stack overflow");
                else postError("Message stack overflow");
                drop = true;
                continue;
            }
            stack[n++] = out;
        }
        // The end of the source closes a message as a separator does, so a last message without a
        // semicolon is sent too.
        if (!drop && n > 0) result = send(receiver, stack, n);
        if (separator == ATOMTYPE_SEMI) receiver = nullptr;
        if (atEnd) return result;
    }
}

} // namespace

namespace tessel::kernel {

void *binbufEvaluateImp(t_handle storage, t_atom_long valueoffset, t_atom_long argc, t_atom *argv,
                        t_object *receiver, t_atom *stack, t_atom_long stacksize) {
    if (!storage || !stack || stacksize <= 0) return nullptr;
    return evaluate(PackedSource(storage, valueoffset), argc, argv, receiver, stack, stacksize);
}

void *binbufEvaluateLive(t_binbuf *x, t_atom_long argc, t_atom *argv, t_object *receiver, t_atom *stack,
                         t_atom_long stacksize) {
    if (!x || !x->handle || !stack || stacksize <= 0) return nullptr;
    return evaluate(PackedSource(x), argc, argv, receiver, stack, stacksize);
}

} // namespace tessel::kernel

void *binbuf_evaluate(t_handle storage, t_atom_long valueoffset, t_atom_long argc, t_atom *argv, t_object *receiver) {
    // Each call has its own stack, so a message that starts another evaluation cannot overwrite
    // the atoms still being delivered here.
    t_atom *stack = reinterpret_cast<t_atom *>(sysmem_newptr(kBinbufStack * sizeof(t_atom)));
    if (!stack) return nullptr;
    void *r = tessel::kernel::binbufEvaluateImp(storage, valueoffset, argc, argv, receiver, stack, kBinbufStack);
    sysmem_freeptr(stack);
    return r;
}

void *atombuf_eval_imp(t_atom_long n, t_atom *atoms, t_atom_long argc, t_atom *argv, t_object *receiver) {
    if (n <= 0 || !atoms) return nullptr;
    t_atom local[kStackOnCaller];
    t_atom *stack = local;
    // Each source atom yields at most one stack atom, so n + 1 slots are enough and the overflow
    // branch of evaluate is not reached from here.
    t_atom_long size = n + 1;
    if (size > kStackOnCaller) {
        stack = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(size) * sizeof(t_atom)));
        if (!stack) return nullptr;
    }
    void *r = evaluate(ArraySource(n, atoms), argc, argv, receiver, stack, size);
    if (stack != local) sysmem_freeptr(stack);
    return r;
}

// Replaces the leading digit with the text of that argument: "1foo" with argv[1] holding bar gives
// "barfoo". Only one digit is read, so "12x" is argument 1 followed by "2x". Unlike a dollar atom
// in evaluate, digit 0 is accepted and takes argv[0]. Null means that nothing could be expanded.
t_symbol *dollsym_expand(t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (!s || !s->s_name || !argv) return nullptr;
    const char *t = s->s_name;
    if (t[0] < '0' || t[0] > '9') return nullptr;
    t_atom_long d = t[0] - '0';
    if (d > argc) return nullptr;
    std::string text = atom_string(&argv[d]);
    text += t + 1;
    if (text.size() > kMaxSymbolText) text.resize(kMaxSymbolText);
    return gensym(text.c_str());
}

namespace {

// Whether argument d is there; a negative number (a dollar atom holds any)
// names nothing, never an atom before the array.
bool hasArgument(t_atom_long d, t_atom_long argc, t_atom *argv) { return argv && d >= 0 && d < argc; }

// The text of argument d, or of its stand-in when it is missing.
std::string argumentText(t_atom_long d, t_atom_long argc, t_atom *argv, int32_t keep) {
    if (hasArgument(d, argc, argv)) return atom_string(&argv[d]);
    return keep ? "#" + std::to_string(d) : "0";
}

// The whole-atom replacement of "cd" (or of a dollar atom).
void replaceWhole(t_atom *a, t_atom_long d, t_atom_long argc, t_atom *argv, int32_t keep) {
    if (hasArgument(d, argc, argv)) {
        *a = argv[d];
    } else if (keep) {
        atom_setsym(a, gensym(("#" + std::to_string(d)).c_str()));
    } else {
        atom_setlong(a, 0);
    }
}

} // namespace

// Replaces one argument reference inside an atom and returns 1 if the atom changed. Here argc
// counts argv[0] as well: with argc 2, "#1" takes argv[1] and "#2" is missing, which evaluate
// would still find at argv[2]. A missing argument becomes "#2" with keep set, whatever marker c
// is, and 0 otherwise.
int32_t atom_substarg(t_atom *a, t_atom_long argc, t_atom *argv, char c, int32_t keep, int32_t keepstring) {
    if (!a) return 0;
    if (!argv) argc = 0;
    const char *text = nullptr;
    t_object *string = nullptr;
    if (a->a_type == ATOMTYPE_SYM && a->a_w.w_sym) {
        text = a->a_w.w_sym->s_name;
    } else if (atomisstring(a)) {
        // The old string object is remembered because the replacement overwrites the atom that
        // points to it.
        string = a->a_w.w_obj;
        text = string_getptr(reinterpret_cast<t_string *>(string));
    }

    if (!text) {
        // Dollar atoms carry no marker character in their text, so they are replaced only when the
        // caller asks for '$'.
        if (c != '$') return 0;
        if (a->a_type == ATOMTYPE_DOLLAR) {
            replaceWhole(a, a->a_w.w_long, argc, argv, keep);
            return 1;
        }
        if (a->a_type == ATOMTYPE_DOLLSYM && a->a_w.w_sym && a->a_w.w_sym->s_name) {
            const char *name = a->a_w.w_sym->s_name;
            if (name[0] < '0' || name[0] > '9') return 0;
            std::string out = argumentText(name[0] - '0', argc, argv, keep) + (name + 1);
            if (out.size() > kMaxSymbolText) out.resize(kMaxSymbolText);
            atom_setsym(a, gensym(out.c_str()));
            return 1;
        }
        return 0;
    }

    if (text[0] != c || text[1] < '0' || text[1] > '9') return 0;
    t_atom_long d = text[1] - '0';
    // A reference that fills the whole text takes the argument's own type, so a number stays a
    // number. With text behind it the result is text: "#1abc" with argument 5 becomes "5abc".
    if (text[2] == 0) {
        replaceWhole(a, d, argc, argv, keep);
    } else {
        std::string out = argumentText(d, argc, argv, keep) + (text + 2);
        if (out.size() > kMaxSymbolText) out.resize(kMaxSymbolText);
        if (string) {
            t_string *fresh = string_new(out.c_str());
            // On failure the atom still holds its old string, which must therefore not be freed.
            if (!fresh) return 0;
            atom_setobj(a, fresh);
        } else {
            atom_setsym(a, gensym(out.c_str()));
        }
    }
    // The old string can go only now, since text points into it while the new text is built. With
    // keepstring set, it stays with the caller.
    if (string && !keepstring) object_free(string);
    return 1;
}
