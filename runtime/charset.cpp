// Character sets: the "charset_converter" class, which decodes text into
// UTF-16 through its source set and encodes that through its destination
// set, and the UTF-8 tests, walks, detection and URL encoding around it.
// The UTF sets, Latin-1 and Mac Roman are converted here; the other code
// pages through iconv.
// Like the system converters the class stands in for, it does not refuse
// bad text: undecodable bytes become U+FFFD, unencodable characters '?'.
#include "runtime/charset_converter.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "kernel/utf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/charset.h"
#include "tessel/runtime/post.h"

using namespace tessel::kernel;

namespace {

enum CodePage : int32_t {
    kCpNone = 0,
    kCpMacRoman = 2,
    kCpShiftJis = 932,
    kCpUtf16Le = 1200,
    kCpUtf16Be = 1201,
    kCpWindows1252 = 1252,
    kCpUsAscii = 20127,
    kCpLatin1 = 28591,
    kCpUtf8 = 65001
};

struct Names {
    t_symbol *utf8 = gensym("utf-8");
    t_symbol *utf16 = gensym("utf-16");
    t_symbol *utf16be = gensym("utf-16be");
    t_symbol *utf16le = gensym("utf-16le");
    t_symbol *latin1 = gensym("iso-8859-1");
    t_symbol *ascii = gensym("us-ascii");
    t_symbol *msansi = gensym("ms-ansi");
    t_symbol *macroman = gensym("macroman");
    t_symbol *shiftjis = gensym("shift_jis");
    t_symbol *binary = gensym("binary");
    t_symbol *convert = gensym("convert");
    t_symbol *className = gensym("charset_converter");
};

// Made once; the class set-up makes them first, before any conversion.
const Names &names() {
    static const Names n;
    return n;
}

struct Converter {
    t_object ob;
    int32_t src;
    int32_t dst;
};

std::atomic<t_class *> converterClass{nullptr};
std::atomic<t_object *> macRomanConverter{nullptr};

// Mac Roman above 0x7F, as Apple defines the set (the euro sign at 0xDB,
// the Apple logo at 0xF0 in the private-use area). The C library's version
// of the set differs at 0xC6 and 0xF0, so the set is converted here.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The Mac Roman byte of a unit, or '?' for one the set does not hold.
char macRomanByte(char16_t u) {
    if (u < 0x80) return char(u);
    for (int i = 0; i < 128; ++i)
        if (kMacRomanHigh[i] == u) return char(0x80 + i);
    return '?';
}

const char *iconvName(int32_t cp) {
    switch (cp) {
    case kCpShiftJis: return "CP932";
    case kCpWindows1252: return "CP1252";
    case kCpUsAscii: return "ASCII";
    default: return nullptr;
    }
}

const char *nativeUtf16() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

// The five bytes Windows-1252 leaves unassigned decode to the C1 controls of
// the same value, as the system's code page does; iconv refuses them.
bool windows1252Unassigned(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

enum class Fail { None, Open, Memory, Convert };

// Decodes into a new kernel block of UTF-16 units.
Fail decode(int32_t cp, const unsigned char *in, size_t n, char16_t **units, size_t *count) {
    *units = nullptr;
    *count = 0;
    if (cp == kCpUtf8) {
        size_t k = utf8ToUtf16Length(in, n);
        auto *w = reinterpret_cast<char16_t *>(sysmem_newptr(k * sizeof(char16_t)));
        if (!w) return Fail::Memory;
        utf8ToUtf16(in, n, w);
        *units = w;
        *count = k;
        return Fail::None;
    }
    // Every other set gives at most one unit per byte, replacements included.
    auto *w = reinterpret_cast<char16_t *>(sysmem_newptr(n * sizeof(char16_t)));
    if (!w) return Fail::Memory;
    size_t k = 0;
    if (cp == kCpUtf16Le || cp == kCpUtf16Be) {
        size_t i = 0;
        for (; i + 1 < n; i += 2)
            w[k++] = cp == kCpUtf16Le ? char16_t(in[i] | (in[i + 1] << 8)) : char16_t((in[i] << 8) | in[i + 1]);
        if (i < n) w[k++] = kReplacementCharacter; // half a unit at the end
    } else if (cp == kCpLatin1) {
        for (size_t i = 0; i < n; ++i) w[k++] = in[i];
    } else if (cp == kCpMacRoman) {
        for (size_t i = 0; i < n; ++i) w[k++] = in[i] < 0x80 ? char16_t(in[i]) : kMacRomanHigh[in[i] - 0x80];
    } else {
        iconv_t cd = iconv_open(nativeUtf16(), iconvName(cp));
        if (cd == iconv_t(-1)) {
            sysmem_freeptr(w);
            return Fail::Open;
        }
        char *ip = const_cast<char *>(reinterpret_cast<const char *>(in));
        size_t il = n;
        char *op = reinterpret_cast<char *>(w);
        size_t ol = n * sizeof(char16_t);
        // Each byte taken gives at most one unit, so the output never runs
        // short; a converter that claims otherwise is a conversion error.
        while (il > 0) {
            if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1)) break;
            if ((errno != EILSEQ && errno != EINVAL) || ol < sizeof(char16_t)) {
                iconv_close(cd);
                sysmem_freeptr(w);
                return Fail::Convert;
            }
            auto b = static_cast<unsigned char>(*ip);
            char16_t r = cp == kCpWindows1252 && windows1252Unassigned(b) ? char16_t(b) : kReplacementCharacter;
            memcpy(op, &r, sizeof r);
            op += sizeof r;
            ol -= sizeof r;
            ++ip;
            --il;
        }
        iconv_close(cd);
        k = size_t(reinterpret_cast<char16_t *>(op) - w);
    }
    *units = w;
    *count = k;
    return Fail::None;
}

// Encodes UTF-16 units into a new kernel block of exactly the bytes made.
Fail encode(int32_t cp, const char16_t *w, size_t k, char **bytes, size_t *count) {
    *bytes = nullptr;
    *count = 0;
    char *scratch = nullptr;
    size_t made = 0;
    if (cp == kCpUtf8) {
        made = utf16ToUtf8Length(w, k);
        scratch = sysmem_newptr(made);
        if (!scratch) return Fail::Memory;
        utf16ToUtf8(w, k, scratch);
        *bytes = scratch;
        *count = made;
        return Fail::None;
    }
    if (cp == kCpUtf16Le || cp == kCpUtf16Be) {
        made = k * 2;
        scratch = sysmem_newptr(made);
        if (!scratch) return Fail::Memory;
        for (size_t i = 0; i < k; ++i) {
            unsigned char lo = uint8_t(w[i] & 0xFF), hi = uint8_t(w[i] >> 8);
            scratch[2 * i] = char(cp == kCpUtf16Le ? lo : hi);
            scratch[2 * i + 1] = char(cp == kCpUtf16Le ? hi : lo);
        }
        *bytes = scratch;
        *count = made;
        return Fail::None;
    }
    if (cp == kCpLatin1 || cp == kCpMacRoman) {
        // One byte per character: a surrogate pair is one '?'.
        scratch = sysmem_newptr(k ? k : 1);
        if (!scratch) return Fail::Memory;
        for (size_t i = 0; i < k; ++i) {
            char16_t u = w[i];
            bool pair = u >= 0xD800 && u <= 0xDBFF && i + 1 < k && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF;
            if (pair) ++i;
            if (pair) scratch[made++] = '?';
            else if (cp == kCpLatin1) scratch[made++] = u < 0x100 ? char(u) : '?';
            else scratch[made++] = macRomanByte(u);
        }
        *bytes = scratch;
        *count = made;
        return Fail::None;
    }
    iconv_t cd = iconv_open(iconvName(cp), nativeUtf16());
    if (cd == iconv_t(-1)) return Fail::Open;
    size_t cap = k * 2 + 4; // two bytes per unit at most in the code pages here
    scratch = sysmem_newptr(cap);
    if (!scratch) {
        iconv_close(cd);
        return Fail::Memory;
    }
    char *ip = const_cast<char *>(reinterpret_cast<const char *>(w));
    size_t il = k * sizeof(char16_t);
    char *op = scratch;
    size_t ol = cap;
    Fail fail = Fail::None;
    auto grow = [&] {
        size_t used = size_t(op - scratch);
        char *grown = sysmem_resizeptr(scratch, cap * 2);
        if (!grown) return false;
        scratch = grown;
        op = scratch + used;
        ol += cap;
        cap *= 2;
        return true;
    };
    while (il > 0 && fail == Fail::None) {
        if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1)) break;
        if (errno == E2BIG) {
            if (!grow()) fail = Fail::Memory;
            continue;
        }
        if (errno != EILSEQ && errno != EINVAL) {
            fail = Fail::Convert;
            break;
        }
        if (ol == 0 && !grow()) {
            fail = Fail::Memory;
            break;
        }
        // A character the set cannot hold: '?', as the system converters do.
        char16_t u;
        memcpy(&u, ip, sizeof u);
        size_t skip = sizeof u;
        if (u >= 0xD800 && u <= 0xDBFF && il >= 2 * sizeof u) {
            char16_t next;
            memcpy(&next, ip + sizeof u, sizeof next);
            if (next >= 0xDC00 && next <= 0xDFFF) skip *= 2;
        }
        if (il < skip) skip = il;
        *op++ = '?';
        --ol;
        ip += skip;
        il -= skip;
    }
    iconv_close(cd);
    if (fail != Fail::None) {
        sysmem_freeptr(scratch);
        return fail;
    }
    made = size_t(op - scratch);
    char *exact = sysmem_newptr(made);
    if (!exact) {
        sysmem_freeptr(scratch);
        return Fail::Memory;
    }
    memcpy(exact, scratch, made);
    sysmem_freeptr(scratch);
    *bytes = exact;
    *count = made;
    return Fail::None;
}

void *converterNewRoutine(t_symbol *src, t_symbol *dst) { return tessel::runtime::charsetConverterNew(src, dst); }
void converterFreeRoutine(t_object *) {}

t_object *cachedMacRomanConverter() {
    t_object *conv = macRomanConverter.load(std::memory_order_acquire);
    if (conv) return conv;
    t_object *fresh = tessel::runtime::charsetConverterNew(names().macroman, names().utf8);
    if (!fresh) return nullptr;
    // Another thread may have made one meanwhile: keep the first, free ours.
    // Acquire/release so the winner's instance is seen whole.
    if (macRomanConverter.compare_exchange_strong(conv, fresh, std::memory_order_acq_rel,
                                                  std::memory_order_acquire))
        return fresh;
    object_free(fresh);
    return conv;
}

// The converted block with one NUL after it unless it already ends with one.
t_max_err terminate(char **out, int32_t *outlen) {
    if (*outlen > 0 && (*out)[*outlen - 1] == 0) return 0;
    if (*outlen == INT32_MAX) return -1;
    char *grown = sysmem_resizeptr(*out, uint64_t(*outlen) + 1);
    if (!grown) return -4;
    grown[*outlen] = 0;
    *out = grown;
    ++*outlen;
    return 0;
}

} // namespace

namespace tessel::runtime {

int32_t charsetCodePage(t_symbol *name) {
    const Names &n = names();
    if (!name) return kCpNone;
    if (name == n.utf8) return kCpUtf8;
    if (name == n.utf16 || name == n.utf16be) return kCpUtf16Be;
    if (name == n.utf16le) return kCpUtf16Le;
    if (name == n.latin1) return kCpLatin1;
    if (name == n.ascii) return kCpUsAscii;
    if (name == n.msansi) return kCpWindows1252;
    if (name == n.macroman) return kCpMacRoman;
    if (name == n.shiftjis) return kCpShiftJis;
    return kCpNone;
}

t_object *charsetConverterNew(t_symbol *src, t_symbol *dst) {
    t_class *c = converterClass.load(std::memory_order_acquire);
    if (!c) return nullptr;
    auto *x = static_cast<Converter *>(object_alloc(c));
    if (!x) return nullptr;
    x->src = charsetCodePage(src);
    x->dst = charsetCodePage(dst);
    if (x->src == kCpNone || x->dst == kCpNone) {
        error("charset: could not create new converter (bad or no character set supplied)");
        object_free(x);
        return nullptr;
    }
    return &x->ob;
}

t_max_err charsetConverterConvert(t_object *obj, const char *in, int32_t inlen, char **out, int32_t *outlen) {
    auto *x = reinterpret_cast<Converter *>(obj);
    if (!x || !in || !out || !outlen || inlen <= 0 || x->src == kCpNone || x->dst == kCpNone) return -1;
    char16_t *wide = nullptr;
    size_t units = 0;
    switch (decode(x->src, reinterpret_cast<const unsigned char *>(in), size_t(inlen), &wide, &units)) {
    case Fail::None: break;
    case Fail::Open: error("charset: error getting wide character buffer size"); return -1;
    case Fail::Memory: error("charset: memory error allocating wide character buffer"); return -4;
    case Fail::Convert: error("charset: error converting string to wide character buffer"); return -1;
    }
    char *bytes = nullptr;
    size_t made = 0;
    Fail f = encode(x->dst, wide, units, &bytes, &made);
    sysmem_freeptr(wide);
    switch (f) {
    case Fail::None: break;
    case Fail::Open: error("charset: error getting multibyte character buffer size"); return -1;
    case Fail::Memory: error("charset: memory error allocating multibyte character buffer"); return -4;
    case Fail::Convert: error("charset: error converting wide string to multibyte character buffer"); return -1;
    }
    if (made > size_t(INT32_MAX)) {
        sysmem_freeptr(bytes);
        error("charset: error getting multibyte character buffer size");
        return -1;
    }
    *out = bytes;
    *outlen = int32_t(made);
    return 0;
}

} // namespace tessel::runtime

using namespace tessel::runtime;

t_max_err charset_converter_initclass(void) {
    if (converterClass.load(std::memory_order_acquire)) return 0;
    const Names &n = names();
    t_class *c = class_new(n.className->s_name, reinterpret_cast<method>(converterNewRoutine),
                           reinterpret_cast<method>(converterFreeRoutine), int32_t(sizeof(Converter)), nullptr,
                           ATOMTYPE_CANT, 0);
    if (!c) return -1;
    class_addmethod(c, reinterpret_cast<method>(charsetConverterConvert), n.convert->s_name, ATOMTYPE_CANT, 0);
    if (class_register(gensym("nobox"), c) != 0) {
        class_free(c);
        return -1;
    }
    converterClass.store(c, std::memory_order_release);
    return 0;
}

t_max_err charset_convert(t_symbol *src, const char *in, int32_t inlen, t_symbol *dst, char **out, int32_t *outlen) {
    if (!src || !dst || !in || !out || !outlen) return -1;
    t_object *conv = charsetConverterNew(src, dst);
    if (!conv) return -1;
    t_max_err err = charsetConverterConvert(conv, in, inlen, out, outlen);
    object_free(conv);
    if (err) return err;
    err = terminate(out, outlen);
    if (err) {
        sysmem_freeptr(*out);
        *out = nullptr;
        *outlen = 0;
    }
    return err;
}

char *charset_unicodetoutf8(const char16_t *s, int64_t len, int64_t *outlen) {
    return charset_utf16toutf8(s, len, outlen);
}

char16_t *charset_utf8tounicode(const char *s, int64_t *outlen) { return charset_utf8toutf16(s, outlen); }

int32_t charset_isvalidutf8(const char *text, int64_t len, int32_t *ascii) {
    return tessel::kernel::checkUtf8(text, len, ascii);
}

namespace {

// Bytes of the character that a lead byte starts, by the lead byte alone.
inline int64_t leadLength(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 1;
}

// Whether the character at p, of n bytes, ends before the NUL.
inline bool wholeBeforeNul(const char *p, int64_t n) {
    for (int64_t k = 1; k < n; ++k)
        if (!p[k]) return false;
    return true;
}

} // namespace

int64_t charset_utf8_count(const char *s, int64_t *bytes) {
    int64_t chars = 0, walked = 0;
    if (s) {
        while (s[walked]) {
            int64_t n = leadLength(static_cast<unsigned char>(s[walked]));
            if (!wholeBeforeNul(s + walked, n)) break;
            walked += n;
            ++chars;
        }
    }
    if (bytes) *bytes = walked;
    return chars;
}

char *charset_utf8_offset(const char *s, int64_t n, int64_t *byteoffset) {
    if (byteoffset) *byteoffset = 0;
    if (!s) return nullptr;
    const char *p = s;
    if (n >= 0) {
        for (int64_t i = 0; i < n && *p; ++i) {
            int64_t len = leadLength(static_cast<unsigned char>(*p));
            if (!wholeBeforeNul(p, len)) {
                while (*p) ++p; // stop at the NUL, never past it
                break;
            }
            p += len;
        }
    } else {
        for (int64_t i = 0; i < -n; ++i) {
            --p;
            // A character has at most three continuation bytes: bad text
            // cannot walk the pointer further than that per step.
            for (int k = 0; k < 3 && (static_cast<unsigned char>(*p) & 0xC0) == 0x80; ++k) --p;
        }
    }
    if (byteoffset) *byteoffset = int64_t(p - s);
    return const_cast<char *>(p);
}

char *charset_macromantoutf8(const char *s, int64_t len, int64_t *outlen) {
    if (outlen) *outlen = 0;
    if (!s) return nullptr;
    if (len < 0) len = int64_t(strlen(s));
    if (len > INT32_MAX - 1) return nullptr;
    t_object *conv = cachedMacRomanConverter();
    if (!conv) return nullptr;
    char *out = nullptr;
    int32_t n = 0;
    if (len == 0) {
        out = sysmem_newptrclear(1);
        n = 1;
        if (!out) return nullptr;
    } else {
        if (charsetConverterConvert(conv, s, int32_t(len), &out, &n) != 0) return nullptr;
        if (terminate(&out, &n) != 0) {
            sysmem_freeptr(out);
            return nullptr;
        }
    }
    if (outlen) *outlen = n;
    return out;
}

t_symbol *charset_macromantoutf8_symbol(t_symbol *s) {
    if (!s || !s->s_name) return s;
    int32_t ascii = 0;
    charset_isvalidutf8(s->s_name, -1, &ascii);
    if (ascii) return s;
    t_object *conv = cachedMacRomanConverter();
    if (!conv) return s;
    size_t len = strlen(s->s_name) + 1; // the NUL converts too, and ends the result
    if (len > size_t(INT32_MAX)) return s;
    char *out = nullptr;
    int32_t n = 0;
    if (charsetConverterConvert(conv, s->s_name, int32_t(len), &out, &n) != 0) return s;
    t_symbol *result = gensym(out);
    sysmem_freeptr(out);
    return result;
}

t_max_err charset_urlencode(const char *src, char *dst) {
    if (!src || !dst) return -1;
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto escaped = [](unsigned char c) {
        if (c < 0x20 || c >= 0x7F) return true;
        return strchr(" \"#%'():<>[\\]^{|}~", c) != nullptr;
    };
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(src); *p; ++p) {
        if (escaped(*p)) {
            *dst++ = '%';
            *dst++ = kHex[*p >> 4];
            *dst++ = kHex[*p & 0xF];
        } else {
            *dst++ = char(*p);
        }
    }
    *dst = 0;
    return 0;
}

t_symbol *charset_detect(const char *text, int64_t len) {
    const Names &n = names();
    if (!text || len < 0) return n.binary;
    if (charset_isvalidutf8(text, len, nullptr)) return n.utf8;
    auto *s = reinterpret_cast<const unsigned char *>(text);
    if (len >= 2) {
        if (s[0] == 0xFF && s[1] == 0xFE) return n.utf16le;
        if (s[0] == 0xFE && s[1] == 0xFF) return n.utf16be;
    }
    int64_t limit = int64_t(double(len) * 0.1);
    if (len > 40 && limit < 10) limit = 10;
    int64_t remaining = len;
    const unsigned char *p = s;
    bool zeroFirst = false, zeroSecond = false;
    // Pairs of bytes while more than the limit remain; a last odd byte is
    // left for the zero test below rather than read past the end.
    while (remaining > limit && remaining >= 2) {
        if (p[0] == 0 && p[1] == 0) return n.binary;
        if (p[0] == 0) zeroFirst = true;
        else if (p[1] == 0) zeroSecond = true;
        if (zeroFirst && zeroSecond) return n.binary;
        p += 2;
        remaining -= 2;
    }
    if (memchr(s, 0, size_t(remaining))) return n.binary;
    return n.macroman;
}
