// The text form of message lists: atoms to text (escaped and quoted
// symbols, trimmed floats, a line break after each semicolon) and text to
// atoms through the tokenizer, with text that is not UTF-8 taken as Mac
// Roman. Atom buffers write their text with the same rules.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "kernel/atom_text.h"
#include "kernel/binbuf.h"
#include "kernel/char_class.h"
#include "kernel/legacy_text.h"
#include "kernel/memory.h"
#include "kernel/number_text.h"
#include "kernel/utf.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel::kernel;

namespace {

using tessel::kernel::isBlank;
using tessel::kernel::isDigit;
using tessel::kernel::isHexDigit;

// Whether the tokenizer would read the text as a number rather than a
// symbol: digits with at most one '.', a '-' only first and at least one
// digit; or "0x" and hexadecimal digits.
bool readsAsNumber(const char *t) {
    if (t[0] == '0' && t[1] == 'x' && t[2]) {
        const char *p = t + 2;
        while (isHexDigit(*p)) ++p;
        if (!*p) return true;
    }
    size_t digits = 0, dots = 0;
    for (const char *p = t; *p; ++p) {
        if (isDigit(*p))
            ++digits;
        else if (*p == '.' && dots == 0)
            ++dots;
        else if (!(*p == '-' && p == t))
            return false;
    }
    return digits > 0;
}

// A symbol's text as it reads back as the same symbol: quoted when it is
// empty, holds a blank or reads as a number. Inside quotes only '\' and '"'
// keep their backslash.
void appendQuoted(TextBuilder &out, const char *text, const char *original) {
    bool blank = false;
    for (const char *p = original; *p; ++p)
        if (isBlank(*p)) blank = true;
    if (!*original || blank || readsAsNumber(original)) {
        out.push('"');
        for (const char *p = text; *p; ++p) {
            if (*p == '\\' && p[1] && p[1] != '\\' && p[1] != '"') continue;
            if (*p == '\\' && p[1]) {
                out.push(*p++);
                out.push(*p);
                continue;
            }
            out.push(*p);
        }
        out.push('"');
        return;
    }
    out.append(text);
}

void appendSymbolText(TextBuilder &out, t_symbol *s) {
    const char *name = s && s->s_name ? s->s_name : "";
    if (!symbolNeedsEscape(name, 0)) {
        appendQuoted(out, name, name);
        return;
    }
    TextBuilder escaped;
    symbolEscape(name, 0, escaped);
    appendQuoted(out, escaped.text(), name);
}

void appendFloatText(TextBuilder &out, double v) {
    char buf[kNumberTextCapacity];
    formatFixed(buf, v, 6);
    // Beyond this the fraction is all zeros and the integer part is not needed.
    t_atom_long intpart = std::fabs(v) < 9.0e18 ? t_atom_long(v) : 0;
    size_t n = floatTrimText(buf, intpart);
    out.append(buf, n);
}

void appendObjectText(TextBuilder &out, t_object *o) {
    out.push('(');
    if (!o)
        out.append("NULL");
    else if (!tessel::object::isLiveObject(o))
        out.append("<nogood_object>");
    else {
        t_symbol *name = object_classname(o);
        out.append(name && name->s_name ? name->s_name : "");
    }
    out.push(')');
}

} // namespace

namespace tessel::kernel {

bool symbolNeedsEscape(const char *name, int32_t flags) {
    if (!name) return false;
    // A leading '$' and digit would read back as an argument.
    if (name[0] == '$' && isDigit(name[1])) return true;
    for (const char *p = name; *p; ++p)
        if ((*p == ';' && !(flags & 2)) || (*p == ',' && !(flags & 1)) || *p == '\\' || *p == '"') return true;
    return false;
}

bool symbolEscape(const char *name, int32_t flags, TextBuilder &out) {
    if (!symbolNeedsEscape(name, flags)) return false;
    if (name[0] == '$' && isDigit(name[1])) out.push('\\');
    for (const char *p = name; *p; ++p) {
        if ((*p == ';' && !(flags & 2)) || (*p == ',' && !(flags & 1)) || *p == '\\' || *p == '"') out.push('\\');
        out.push(*p);
    }
    return true;
}

size_t floatTrimText(char *text, t_atom_long intpart) {
    size_t len = std::strlen(text);
    char *dot = std::strchr(text, '.');
    if (!dot) return len;
    while (text + len > dot + 1 && text[len - 1] == '0') text[--len] = 0;
    if (intpart >= -1 && intpart <= 1) return len;
    char *f = dot + 1;
    size_t digits = size_t(text + len - f);
    if (digits < 5) return len;
    if (f[1] == '9' && f[2] == '9') {
        if (f[0] == '9') {
            t_atom_long rounded = intpart < 0 ? intpart - 1 : intpart + 1;
            char buf[kNumberTextCapacity];
            size_t n = formatLong(buf, rounded);
            std::memcpy(text, buf, n);
            text[n] = '.';
            text[n + 1] = 0;
            return n + 1;
        }
        ++f[0];
        f[1] = 0;
    } else if (f[2] == '9' && (f[3] == '9' || f[3] == '8')) {
        ++f[1];
        f[2] = 0;
    } else if ((f[2] == '0' && f[3] == '0') || (f[1] == '0' && f[2] == '0')) {
        if (f[1] != '0')
            f[2] = 0;
        else if (f[0] != '0')
            f[1] = 0;
        else
            f[0] = 0;
    }
    return std::strlen(text);
}

void appendListAtomText(TextBuilder &out, const t_atom &a) {
    switch (a.a_type) {
    case ATOMTYPE_LONG: {
        char buf[kNumberTextCapacity];
        out.append(buf, formatLong(buf, a.a_w.w_long));
        break;
    }
    case ATOMTYPE_FLOAT: appendFloatText(out, a.a_w.w_float); break;
    case ATOMTYPE_SYM: appendSymbolText(out, a.a_w.w_sym); break;
    case ATOMTYPE_OBJ: appendObjectText(out, a.a_w.w_obj); break;
    case ATOMTYPE_SEMI: out.append(";\r\n"); break;
    case ATOMTYPE_COMMA: out.push(','); break;
    case ATOMTYPE_DOLLAR: {
        char buf[kNumberTextCapacity];
        out.push('$');
        out.append(buf, formatLong(buf, a.a_w.w_long));
        break;
    }
    case ATOMTYPE_DOLLSYM: {
        // "$" and the leading digit stay plain, so the token reads back as a
        // named dollar; every character of the rest that the tokenizer would
        // take as syntax, blanks included, is escaped.
        const char *name = a.a_w.w_sym && a.a_w.w_sym->s_name ? a.a_w.w_sym->s_name : "";
        out.push('$');
        for (const char *p = name; *p; ++p) {
            if (*p == ';' || *p == ',' || *p == '\\' || *p == '"' || isBlank(*p)) out.push('\\');
            out.push(*p);
        }
        break;
    }
    default: out.append("???"); break;
    }
}

constexpr size_t kFlushSize = 1 << 16;

bool ListTextWriter::flush() {
    if (failed_) return false;
    size_t n = pending_.size();
    if (sysmem_resizehandle(dest_, flushed_ + n) != KERNEL_ERR_NONE) {
        failed_ = true;
        return false;
    }
    if (n) std::memcpy(*dest_ + flushed_, pending_.text(), n);
    flushed_ += n;
    pending_.chop(n);
    return true;
}

bool ListTextWriter::add(const t_atom &a) {
    if (failed_) return false;
    bool separator = a.a_type == ATOMTYPE_SEMI || a.a_type == ATOMTYPE_COMMA;
    if (!first_ && !afterSemicolon_ && !separator) pending_.push(' ');
    first_ = false;
    afterSemicolon_ = a.a_type == ATOMTYPE_SEMI;
    size_t start = pending_.size();
    appendListAtomText(pending_, a);
    if (pending_.size() - start > kMaxAtomText) pending_.chop(pending_.size() - start - kMaxAtomText);
    if (pending_.failed()) {
        failed_ = true;
        return false;
    }
    return pending_.size() < kFlushSize || flush();
}

} // namespace tessel::kernel

int32_t binbuf_totext(t_binbuf *x, t_handle dest, t_atom_long *length) {
    if (!x || !x->handle || !dest || !length) return 1;
    *length = 0;
    if (x->count == 0) return 0;
    // Locked while the text is made: nothing may move the binbuf's data.
    int32_t previous = sysmem_lockhandle(x->handle, 1);
    ListTextWriter writer(dest);
    t_atom_long p = 0, v = 0;
    t_atom a;
    while (!binbuf_getatom(x, &p, &v, &a))
        if (!writer.add(a)) break;
    writer.finish();
    sysmem_lockhandle(x->handle, previous);
    if (writer.failed()) return 1;
    *length = t_atom_long(writer.length());
    return 0;
}

namespace {

constexpr t_atom_long kParseChunk = 4096;

// The text as UTF-8: itself when valid, else converted from Mac Roman with
// the curly single quotes (U+2018, U+2019) made ASCII double quotes. The
// converted copy (a kernel block) is returned in *converted.
bool utf8Text(const char *text, t_atom_long length, char **converted, t_atom_long *convertedLength) {
    *converted = nullptr;
    if (checkUtf8(text, length, nullptr)) return true;
    int64_t outlen = 0;
    char *utf8 = macRomanToUtf8(text, length, &outlen);
    if (!utf8) return false;
    // Both quotes are E2 80 98 / E2 80 99; each becomes one '"'.
    char *w = utf8;
    const char *end = utf8 + (outlen > 0 ? outlen - 1 : 0);
    for (const char *r = utf8; r < end;) {
        if (end - r >= 3 && uint8_t(r[0]) == 0xE2 && uint8_t(r[1]) == 0x80 &&
            (uint8_t(r[2]) == 0x98 || uint8_t(r[2]) == 0x99)) {
            *w++ = '"';
            r += 3;
        } else {
            *w++ = *r++;
        }
    }
    *w = 0;
    *converted = utf8;
    *convertedLength = t_atom_long(w - utf8);
    return true;
}

int32_t parseText(t_binbuf *x, t_handle src, t_atom_long length, bool clear, bool separatorsAsSymbols) {
    if (!x || !x->handle || !src || !*src || length < 0) return 1;
    // As binbuf_inshandle does: never read past the handle's data.
    if (uint64_t(length) > sysmem_handlesize(src)) length = t_atom_long(sysmem_handlesize(src));
    char *converted = nullptr;
    t_atom_long convertedLength = 0;
    if (!utf8Text(*src, length, &converted, &convertedLength)) return 1;
    if (clear) binbuf_clear(x);

    std::unique_ptr<char[]> work(new (std::nothrow) char[kTokenBufferSize]);
    std::unique_ptr<t_atom[]> atoms(new (std::nothrow) t_atom[kParseChunk]);
    if (!work || !atoms) {
        sysmem_freeptr(converted);
        return 1;
    }
    // The handle is read again at every atom through its address, so the
    // text may live in a handle that moves; a converted copy never moves.
    char *convertedText = converted;
    char **text = converted ? &convertedText : src;
    t_atom_long len = converted ? convertedLength : length;
    t_atom_long pos = 0, n = 0;
    int32_t result = 0;
    for (;;) {
        bool more = readatom(work.get(), text, &pos, len, &atoms[n]) != 0;
        if (more) {
            if (separatorsAsSymbols && (atoms[n].a_type == ATOMTYPE_SEMI || atoms[n].a_type == ATOMTYPE_COMMA))
                atom_setsym(&atoms[n], gensym(atoms[n].a_type == ATOMTYPE_SEMI ? ";" : ","));
            ++n;
        }
        if ((n == kParseChunk || !more) && n > 0) {
            if (binbufStore(x, n, atoms.get(), true) != KERNEL_ERR_NONE) {
                binbuf_clear(x);
                result = 1;
                break;
            }
            n = 0;
        }
        if (!more) break;
    }
    sysmem_freeptr(converted);
    return result;
}

} // namespace

int32_t binbuf_text(t_binbuf *x, t_handle src, t_atom_long length) { return parseText(x, src, length, true, false); }

int32_t binbuf_addtext(t_binbuf *x, t_handle src, t_atom_long length) {
    return parseText(x, src, length, false, true);
}
