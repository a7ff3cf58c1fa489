// Text to atoms: the tokenizer behind readatom, atom_setparse and the text
// form of binbufs, in its current form and the older one that older text
// files need. It allocates nothing but symbols.
#include <array>
#include <cstdint>
#include <cstring>

#include "kernel/atom_text.h"
#include "kernel/char_class.h"
#include "kernel/memory.h"
#include "kernel/number_text.h"
#include "kernel/thread_block.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::kernel;

int32_t readatom_legacy_mode = 0;

namespace {

enum : int32_t { kCommaIsText = 0x1, kSemicolonIsText = 0x2 };

using tessel::kernel::isBlank;
using tessel::kernel::isDigit;
using tessel::kernel::isHexDigit;

// What the tokenizer does with a token: Count only tells whether there is
// an atom (atom_setparse's sizing pass skips symbols and numbers).
enum class Form { Current, Legacy };
enum class Work { Read, Count };

// What each byte is to the tokenizer, looked up once per character: the
// bytes that end or change a plain token (blanks, a zero byte, escapes,
// quotes, separators), and digits.
enum : uint8_t { kSpecial = 0x1, kBlankOrZero = 0x2, kDigitClass = 0x4 };
constexpr auto kClasses = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if (isBlank(c) || c == 0) t[size_t(c)] = kSpecial | kBlankOrZero;
        if (c == '\\' || c == '"' || c == ';' || c == ',') t[size_t(c)] = kSpecial;
        if (isDigit(c)) t[size_t(c)] = kDigitClass;
    }
    return t;
}();
constexpr uint8_t classOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

// The powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kExactIntegerLimit = uint64_t(1) << 53;

// Reads the token as a number if it is one: an optional '-', then digits
// and at most one '.', with at least one digit ("-", "." and "-." are
// symbols). The digits are gathered in the same pass that checks the form.
// An integer of up to 18 digits, and a decimal whose digits make an integer
// a double holds exactly with at most 22 of them after the point, are
// exact here (one correctly rounded division for the decimal, the same
// double the full reader gives); longer ones go to the full readers.
bool readNumber(const char *t, size_t n, t_atom *a) {
    const bool negative = t[0] == '-';
    uint64_t digitsValue = 0;
    size_t digits = 0, decimals = 0;
    bool point = false;
    for (size_t i = negative ? 1 : 0; i < n; ++i) {
        if (classOf(t[i]) & kDigitClass) {
            if (digits < 19) digitsValue = digitsValue * 10 + uint64_t(t[i] - '0');
            ++digits;
            decimals += point;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    if (!point) {
        a->a_type = ATOMTYPE_LONG;
        if (digits <= 18) {
            const auto v = t_atom_long(digitsValue);
            a->a_w.w_long = negative ? -v : v;
        } else {
            a->a_w.w_long = parseDecimalToken(t, n);
        }
        return true;
    }
    a->a_type = ATOMTYPE_FLOAT;
    if (digits <= 19 && digitsValue <= kExactIntegerLimit && decimals <= 22) {
        const double v = double(digitsValue) / kExactPowersOfTen[decimals];
        a->a_w.w_float = negative ? -v : v;
    } else {
        a->a_w.w_float = parseFloatToken(t, n);
    }
    return true;
}

void classify(const char *t, size_t n, t_atom *a) {
    if (t[0] == '$' && n >= 2 && isDigit(t[1])) {
        if (n == 2) {
            a->a_type = ATOMTYPE_DOLLAR;
            a->a_w.w_long = t[1] - '0';
            return;
        }
        // "$1-foo" and "$10" name an argument by text; "$12" is a symbol.
        if (!(t[2] >= '1' && t[2] <= '9')) {
            a->a_type = ATOMTYPE_DOLLSYM;
            a->a_w.w_sym = gensym(t + 1);
            return;
        }
    }
    if (readNumber(t, n, a)) return;
    if (n > 2 && t[0] == '0' && t[1] == 'x') {
        size_t i = 2;
        while (i < n && isHexDigit(t[i])) ++i;
        if (i == n) {
            a->a_type = ATOMTYPE_LONG;
            a->a_w.w_long = parseHexToken(t + 2, n - 2);
            return;
        }
    }
    a->a_type = ATOMTYPE_SYM;
    a->a_w.w_sym = gensym(t);
}

// Reads one atom from text[*pos .. len). Returns 1 with the atom (unless
// only counting), 0 at the end. Only the length ends the text: a zero byte
// separates tokens as a blank does and is left out inside quotes, since no
// symbol can hold one (what follows it is still read).
//
// A backslash makes the next character literal and is dropped. A closed
// quoted part or a literal character makes the token a symbol whatever its
// text, so a symbol that reads like a number or an argument ("\$1")
// survives being written and read again; only a token that begins with a
// plain "$" and digit is still a named dollar when escapes or quotes follow
// ("$1a\ b" names the argument text "1a b"). In the older form quotes stay in a
// token around a quoted part without blanks, separators always end a token,
// even inside quotes, and quoted tokens are classified like any other.
int32_t readToken(char *buf, const char *text, t_atom_long *pos, t_atom_long len, t_atom *a, int32_t flags,
                  Form form, Work work) {
    const bool legacy = form == Form::Legacy;
    const bool commaIsText = !legacy && (flags & kCommaIsText);
    const bool semicolonIsText = !legacy && (flags & kSemicolonIsText);
    t_atom_long p = *pos < 0 ? 0 : *pos;
    auto more = [&] { return p < len; };

    while (more() && (classOf(text[p]) & kBlankOrZero)) ++p;
    if (!more()) {
        *pos = p;
        return 0;
    }
    char c = text[p];
    if ((classOf(c) & kSpecial) && ((c == ';' && !semicolonIsText) || (c == ',' && !commaIsText))) {
        *pos = p + 1;
        if (work == Work::Read) {
            a->a_type = c == ';' ? ATOMTYPE_SEMI : ATOMTYPE_COMMA;
            a->a_w.w_long = 0;
        }
        return 1;
    }

    constexpr size_t kMax = kTokenBufferSize - 1;
    size_t n = 0;
    bool inQuote = false, literal = false;
    size_t firstLiteral = SIZE_MAX; // where the first escape or quote met the token
    size_t quoteStart = 0;      // older form: where the open quote sits in buf
    bool blankInQuote = false;  // older form: the open quoted part holds a blank
    auto dropOpenQuote = [&] {
        std::memmove(buf + quoteStart, buf + quoteStart + 1, n - quoteStart - 1);
        --n;
    };
    // Most tokens are plain characters to a blank, a separator or the end,
    // copied here one table look-up each; an escape, a quote or a
    // separator read as text goes on in the loop below, where a plain
    // character is copied just the same.
    const t_atom_long plainEnd = len - p < t_atom_long(kMax) ? len : p + t_atom_long(kMax);
    while (p < plainEnd && !(classOf(text[p]) & kSpecial)) buf[n++] = text[p++];
    while (more() && n < kMax) {
        c = text[p];
        if (c == '\\') {
            if (firstLiteral == SIZE_MAX) firstLiteral = n;
            ++p;
            if (more() && text[p] == 0) ++p; // an escaped zero byte is left out too
            else if (more()) {
                buf[n++] = text[p++];
                literal = true;
            }
            continue;
        }
        if (c == '"') {
            if (firstLiteral == SIZE_MAX) firstLiteral = n;
            ++p;
            if (!legacy) {
                inQuote = !inQuote;
                if (!inQuote) literal = true; // only a closed quoted part makes a symbol
            } else if (!inQuote) {
                inQuote = true;
                quoteStart = n;
                blankInQuote = false;
                buf[n++] = '"';
            } else {
                inQuote = false;
                if (blankInQuote)
                    dropOpenQuote();
                else if (n < kMax)
                    buf[n++] = '"';
            }
            continue;
        }
        if (c == 0) {
            if (!inQuote) break;
            ++p;
            continue;
        }
        if (!inQuote && isBlank(c)) break;
        if (!inQuote || legacy) {
            if (c == ';' && !semicolonIsText) break;
            if (c == ',' && !commaIsText) break;
        }
        if (inQuote && isBlank(c)) blankInQuote = true;
        buf[n++] = c;
        ++p;
    }
    if (legacy && inQuote && blankInQuote) dropOpenQuote(); // cut by a separator or the end
    buf[n] = 0;
    *pos = p;

    if (n == 0 && !literal) return 0; // a lone backslash or open quote at the end
    if (work == Work::Count) return 1;
    if (!literal) {
        classify(buf, n, a);
    } else if (!legacy && firstLiteral >= 2 && n > 2 && buf[0] == '$' && isDigit(buf[1]) &&
               !(buf[2] >= '1' && buf[2] <= '9')) {
        a->a_type = ATOMTYPE_DOLLSYM;
        a->a_w.w_sym = gensym(buf + 1);
    } else {
        a->a_type = ATOMTYPE_SYM;
        a->a_w.w_sym = gensym(buf);
    }
    return 1;
}

Form currentForm() { return legacyMode().load(std::memory_order_relaxed) ? Form::Legacy : Form::Current; }

// The work area of atom_setparse and atoms_fromtext, one per thread and
// made on first use, so no call needs 32 KB of its caller's stack. The
// tokenizer calls nothing that could parse again on the same thread.
struct WorkAreaTag;
char *threadWorkArea() { return tessel::kernel::threadBuffer<kTokenBufferSize, WorkAreaTag>(); }

t_atom_long countAtoms(char *buf, const char *text, t_atom_long len, Form form, t_atom_long limit) {
    t_atom_long pos = 0, count = 0;
    while (count < limit && readToken(buf, text, &pos, len, nullptr, 0, form, Work::Count)) ++count;
    return count;
}

t_atom_long readAtoms(char *buf, const char *text, t_atom_long len, Form form, t_atom *av, t_atom_long limit) {
    t_atom_long pos = 0, count = 0;
    while (count < limit && readToken(buf, text, &pos, len, av + count, 0, form, Work::Read)) ++count;
    return count;
}

} // namespace

t_atom_long tessel::kernel::readTextAtoms(char *buf, const char *text, t_atom_long len, t_atom *av,
                                         t_atom_long limit) {
    return readAtoms(buf, text, len, currentForm(), av, limit);
}

int32_t readatom_imp(char *buf, char **text, t_atom_long *pos, t_atom_long len, t_atom *a, int32_t flags) {
    if (!buf || !text || !*text || !pos || !a) return 0;
    return readToken(buf, *text, pos, len, a, flags, Form::Current, Work::Read);
}

int32_t readatom_legacy(char *buf, char **text, t_atom_long *pos, t_atom_long len, t_atom *a) {
    if (!buf || !text || !*text || !pos || !a) return 0;
    return readToken(buf, *text, pos, len, a, 0, Form::Legacy, Work::Read);
}

int32_t readatom(char *buf, char **text, t_atom_long *pos, t_atom_long len, t_atom *a) {
    if (currentForm() == Form::Legacy) return readatom_legacy(buf, text, pos, len, a);
    return readatom_imp(buf, text, pos, len, a, 0);
}

t_max_err atom_setparse(t_atom_long *ac, t_atom **av, const char *parsestr) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    if (!parsestr || !*parsestr) {
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    char *buf = threadWorkArea();
    if (!buf) return KERNEL_ERR_OUT_OF_MEM;
    const Form form = currentForm(); // one form for both passes
    const t_atom_long len = t_atom_long(std::strlen(parsestr));
    t_atom_long limit = *ac;
    if (*ac == 0 || !*av) {
        limit = countAtoms(buf, parsestr, len, form, kMaxParsedAtoms);
        *ac = 0;
        if (limit == 0) return KERNEL_ERR_NONE;
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(limit) * sizeof(t_atom)));
        if (!*av) return KERNEL_ERR_OUT_OF_MEM;
    }
    *ac = readAtoms(buf, parsestr, len, form, *av, limit);
    return KERNEL_ERR_NONE;
}

t_max_err atoms_fromtext(const char *text, t_atom_long *ac, t_atom *av) {
    if (!ac) return KERNEL_ERR_GENERIC;
    *ac = 0;
    if (!text || !av) return text && *text ? KERNEL_ERR_GENERIC : KERNEL_ERR_NONE;
    char *buf = threadWorkArea();
    if (!buf) return KERNEL_ERR_OUT_OF_MEM;
    *ac = readTextAtoms(buf, text, t_atom_long(std::strlen(text)), av, INT64_MAX);
    return KERNEL_ERR_NONE;
}
