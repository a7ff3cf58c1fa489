// Atoms to text: atom_gettext (the form the tokenizer reads back), the short
// per-thread text of atom_string, and the plain appending writer behind
// atom_appendtext, atoms_totext and postatom.
#include "kernel/atom_text.h"

#include <cstring>

#include "kernel/char_class.h"
#include "kernel/number_text.h"
#include "kernel/thread_block.h"
#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel::kernel;

namespace {

using tessel::kernel::isBlank;

bool holdsBlank(const char *s) {
    for (; *s; ++s)
        if (isBlank(*s)) return true;
    return false;
}

// Null means there is no text at all, which callers must tell apart from an empty name:
// appendGetText writes "<unknown>" for the first and an empty text for the second.
const char *symbolText(const t_symbol *s) { return s && s->s_name ? s->s_name : nullptr; }

void appendFloat(TextBuilder &out, double v, int32_t flags) {
    char num[kNumberTextCapacity];
    // The flags are tested in order, so two decimals win over round trip when both are set.
    size_t n;
    if (flags & kGetTextTwoDecimals)
        n = formatFixed(num, v, 2);
    else if (flags & kGetTextRoundTrip)
        n = formatRoundTrip(num, v);
    else
        n = formatFixed(num, v, 6);
    // The search for a point protects whole numbers, whose final zeros are part of the value. The
    // point itself stays, so that the tokenizer reads "1." back as a float and not as a long.
    if (!(flags & kGetTextKeepZeros) && std::memchr(num, '.', n))
        while (n > 1 && num[n - 1] == '0') --n; // 1.000000 gives "1.", 0.500000 "0.5"
    out.append(num, n);
}

void appendLong(TextBuilder &out, t_atom_long v) {
    char num[kNumberTextCapacity];
    out.append(num, formatLong(num, v));
}

// A symbol's text as the tokenizer reads it back: quoted (escaping quotes and
// backslashes) when it holds a blank or flag 4 asks, else bare with every
// character escaped that the tokenizer would take as syntax. The leading '$'
// of an argument name stays bare so that it reads back as one.
void appendSymbol(TextBuilder &out, const char *text, bool dollar, int32_t flags) {
    // The quoting flag wins over the bare flag, and the bare flag keeps even a text with blanks
    // unquoted. Without either, the text a b is written in quotes, while a,b becomes a\,b.
    if (flags & kGetTextSymbolsQuoted || (!(flags & kGetTextSymbolsBare) && holdsBlank(text))) {
        out.push('"');
        if (dollar) out.push('$');
        for (const char *s = text; *s; ++s) {
            // Inside quotes only these two characters would end or alter the text; the current
            // tokenizer takes commas, semicolons and dollars there as they are.
            if (*s == '"' || *s == '\\') out.push('\\');
            out.push(*s);
        }
        out.push('"');
        return;
    }
    if (dollar) out.push('$');
    if (flags & kGetTextSymbolsBare) {
        out.append(text);
        return;
    }
    for (const char *s = text; *s; ++s) {
        // Escaping the dollar keeps a plain symbol $1 from being read back as an argument: it is
        // written \$1, and the escape makes the tokenizer return a symbol.
        if (*s == '"' || *s == '\\' || *s == ',' || *s == ';' || *s == '$') out.push('\\');
        out.push(*s);
    }
}

// An object's own text ("getvaluetext" answers with a new kernel block that
// the caller frees), else its class name; a dead pointer is never read.
void appendObject(TextBuilder &out, t_object *o) {
    if (!tessel::object::isLiveObject(o)) {
        out.append("<nogood_object>");
        return;
    }
    static t_symbol *const getvaluetext = gensym("getvaluetext");
    // The object is asked first whether it has the method. If it has none, or leaves the text
    // null, the class name below is used.
    if (object_mess(o, getvaluetext)) {
        t_atom_long size = 0;
        char *text = nullptr;
        object_method(o, getvaluetext, &size, &text);
        if (text) {
            out.append(text);
            sysmem_freeptr(text);
            return;
        }
    }
    const char *name = symbolText(object_classname(o));
    out.append(name ? name : "");
}

void appendGetText(TextBuilder &out, const t_atom &a, int32_t flags) {
    switch (a.a_type) {
    case ATOMTYPE_LONG: appendLong(out, a.a_w.w_long); break;
    case ATOMTYPE_FLOAT: appendFloat(out, a.a_w.w_float, flags); break;
    case ATOMTYPE_SYM:
    case ATOMTYPE_DOLLSYM:
        if (const char *text = symbolText(a.a_w.w_sym))
            appendSymbol(out, text, a.a_type == ATOMTYPE_DOLLSYM, flags);
        else
            out.append("<unknown>");
        break;
    case ATOMTYPE_OBJ: appendObject(out, a.a_w.w_obj); break;
    case ATOMTYPE_SEMI: out.push(';'); break;
    case ATOMTYPE_COMMA: out.push(','); break;
    case ATOMTYPE_DOLLAR:
        out.push('$');
        appendLong(out, a.a_w.w_long);
        break;
    default: out.append("<unknown>"); break;
    }
}

// The class name of a live object; null for a dead pointer.
const char *classNameOf(t_object *o) {
    // Null is kept for dead objects and an empty string for a live object without a class name, so
    // atom_string can show the two differently.
    if (!tessel::object::isLiveObject(o)) return nullptr;
    const char *name = symbolText(object_classname(o));
    return name ? name : "";
}

constexpr size_t kAtomStringSize = 32768;

// Each thread has its own atom_string buffer, made on first use.
struct AtomStringTag;
char *atomStringBuffer() { return tessel::kernel::threadBuffer<kAtomStringSize, AtomStringTag>(); }

} // namespace

namespace tessel::kernel {

// Unlike appendGetText, this neither quotes nor escapes and keeps all six decimals, so 0.5 gives
// "0.500000 " and the text need not read back as the same atoms. The blank after each atom serves
// as the separator when several are appended.
void appendAtomText(TextBuilder &out, const t_atom *a) {
    if (!a) return;
    char num[kNumberTextCapacity];
    switch (a->a_type) {
    case ATOMTYPE_LONG: out.append(num, formatLong(num, a->a_w.w_long)); break;
    case ATOMTYPE_FLOAT: out.append(num, formatFixed(num, a->a_w.w_float, 6)); break;
    case ATOMTYPE_SYM: {
        const char *text = symbolText(a->a_w.w_sym);
        out.append(text ? text : "");
        break;
    }
    case ATOMTYPE_OBJ: {
        const char *name = classNameOf(a->a_w.w_obj);
        out.append(name ? name : "");
        break;
    }
    case ATOMTYPE_DOLLAR:
        out.push('$');
        out.append(num, formatLong(num, a->a_w.w_long));
        break;
    case ATOMTYPE_DOLLSYM: {
        const char *text = symbolText(a->a_w.w_sym);
        out.push('$');
        out.append(text ? text : "");
        break;
    }
    default: return; // separators and other tags add nothing, not even the blank
    }
    out.push(' ');
}

} // namespace tessel::kernel

t_max_err atom_gettext(t_atom_long ac, const t_atom *av, t_atom_long *textsize, char **text, int32_t flags) {
    if (!av || !textsize || !text || ac < 0) return KERNEL_ERR_GENERIC;
    TextBuilder out;
    for (t_atom_long i = 0; i < ac; ++i) {
        // A comma atom gets no blank before it, so the atoms 1, comma, 2 give "1, 2".
        if (i > 0 && av[i].a_type != ATOMTYPE_COMMA) out.append(flags & kGetTextCommaSeparated ? ", " : " ");
        appendGetText(out, av[i], flags);
    }
    // Checked once after the loop, before any output is written, so a failure leaves the caller's
    // text and size as they were.
    if (out.failed()) return KERNEL_ERR_OUT_OF_MEM;

    // A caller's buffer is filled up to its size and always terminated: with a size of 4, hello
    // becomes hel. The call still succeeds and leaves the size unchanged, so it does not tell that
    // the text was cut.
    if (*text && *textsize > 0) {
        size_t n = out.size() < size_t(*textsize - 1) ? out.size() : size_t(*textsize - 1);
        std::memcpy(*text, out.text(), n);
        (*text)[n] = 0;
        return KERNEL_ERR_NONE;
    }
    // The caller owns this block and must free it with sysmem_freeptr. The size handed back counts
    // the terminating zero, so "1 2" reports 4.
    char *block = sysmem_newptr(out.size() + 1);
    if (!block) return KERNEL_ERR_OUT_OF_MEM;
    std::memcpy(block, out.text(), out.size() + 1);
    *text = block;
    *textsize = t_atom_long(out.size() + 1);
    return KERNEL_ERR_NONE;
}

// The result lives in the thread's buffer, so the next call on the same thread overwrites it. Copy
// the text before formatting a second atom.
const char *atom_string(const t_atom *a) {
    char *buf = atomStringBuffer();
    if (!buf) return "?";
    if (!a) {
        std::strcpy(buf, "?");
        return buf;
    }
    // Declared outside the switch because text may point into it until the copy at the end.
    char num[kNumberTextCapacity];
    const char *text = "?";
    bool dollar = false;
    switch (a->a_type) {
    case ATOMTYPE_LONG:
        formatLong(num, a->a_w.w_long);
        text = num;
        break;
    case ATOMTYPE_FLOAT:
        formatFixed(num, a->a_w.w_float, 2);
        text = num;
        break;
    case ATOMTYPE_SYM: text = symbolText(a->a_w.w_sym) ? a->a_w.w_sym->s_name : ""; break;
    case ATOMTYPE_OBJ:
        if (!a->a_w.w_obj)
            text = "NULL";
        else if (const char *name = classNameOf(a->a_w.w_obj))
            text = name;
        else
            text = "<nogood_object>";
        break;
    case ATOMTYPE_SEMI: text = ";"; break;
    case ATOMTYPE_COMMA: text = ","; break;
    case ATOMTYPE_DOLLAR:
        dollar = true;
        formatLong(num, a->a_w.w_long);
        text = num;
        break;
    case ATOMTYPE_DOLLSYM:
        dollar = true;
        text = symbolText(a->a_w.w_sym) ? a->a_w.w_sym->s_name : "";
        break;
    case ATOMTYPE_NOTHING: text = "(end)"; break;
    default: break;
    }
    size_t at = 0;
    if (dollar) buf[at++] = '$';
    size_t n = std::strlen(text);
    // Leaves room for the terminator and for a leading dollar: at most 32767 bytes of text, or
    // 32766 after a dollar. Longer symbols are cut.
    if (n > kAtomStringSize - 1 - at) n = kAtomStringSize - 1 - at;
    std::memcpy(buf + at, text, n);
    buf[at + n] = 0;
    return buf;
}

void atom_appendtext(const t_atom *a, char *text) {
    if (!a || !text) return;
    TextBuilder out;
    appendAtomText(out, a);
    // Appends after the text already there, so the buffer must hold a terminated string and have
    // room for the addition, as no size is passed. A long atom 5 turns "a" into "a5 ". If building
    // the text failed, the buffer stays unchanged.
    if (!out.failed()) std::memcpy(text + std::strlen(text), out.text(), out.size() + 1);
}

t_atom_long atoms_totext(char *text, t_atom_long n, const t_atom *atoms) {
    if (!text) return 0;
    // Emptied first, so each early return below leaves a valid empty string that matches its
    // result of 0.
    text[0] = 0;
    if (!atoms || n <= 0) return 0;
    TextBuilder out;
    for (t_atom_long i = 0; i < n; ++i) appendAtomText(out, atoms + i);
    if (out.failed()) return 0;
    // Drops the blank that appendAtomText put after the last atom. The size is tested first
    // because a list of separators alone writes nothing.
    if (out.size() && out.text()[out.size() - 1] == ' ') out.chop(1);
    std::memcpy(text, out.text(), out.size() + 1);
    // The length leaves out the terminator: the atoms 1 and 2.5 give "1 2.500000" and return 10.
    // The caller's buffer must have room for one byte more.
    return t_atom_long(out.size());
}
