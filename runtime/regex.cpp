// The regular-expression object: a PCRE pattern compiled with UTF-8 and the
// locale's character tables and studied for the JIT, matched over a whole
// text in the global-match loop (empty matches advance by one character,
// over CR LF as one where that is a newline), with the matches as atoms and
// a substituted copy of the text built from a template.
#include <pcre.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/char_class.h"
#include "kernel/number_text.h"
#include "kernel/string_object.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/regex.h"

namespace {

// The whole match and at most 255 groups.
constexpr int kMaxPairs = 256;
constexpr int kVectorSize = kMaxPairs * 3;

struct Regex {
    t_object ob;
    pcre *compiled;
    pcre_extra *study;
    t_string *substitution;
    const unsigned char *tables; // the character tables the pattern was compiled with
    pcre_jit_stack *jitStack;
};

t_class *regexClass = nullptr;

void releasePattern(Regex *x) {
    if (x->study) pcre_free_study(x->study);
    if (x->compiled) pcre_free(x->compiled);
    if (x->tables) pcre_free(const_cast<unsigned char *>(x->tables));
    x->study = nullptr;
    x->compiled = nullptr;
    x->tables = nullptr;
}

t_max_err regexSet(Regex *x, const char *pattern) {
    if (!x || !pattern) return -1;
    const unsigned char *tables = pcre_maketables();
    const char *message = nullptr;
    int offset = 0;
    pcre *compiled = pcre_compile(pattern, PCRE_UTF8, &message, &offset, tables);
    if (!compiled) {
        object_error(&x->ob, "PCRE compile error %s", message ? message : "");
        pcre_free(const_cast<unsigned char *>(tables));
        return -1;
    }
    message = nullptr;
    pcre_extra *study = pcre_study(compiled, PCRE_STUDY_JIT_COMPILE, &message);
    if (message) {
        object_error(&x->ob, "PCRE study error %s", message);
        pcre_free(compiled);
        pcre_free(const_cast<unsigned char *>(tables));
        return -1;
    }
    releasePattern(x);
    x->compiled = compiled;
    x->study = study;
    x->tables = tables;
    // The JIT's default stack of 32 KB fails on deeply backtracking
    // patterns that the interpreter would match: give it room to grow.
    if (study && x->jitStack) pcre_assign_jit_stack(study, nullptr, x->jitStack);
    return 0;
}

t_string *regexSetSubstitution(Regex *x, const char *text) {
    if (!x) return nullptr;
    if (x->substitution) object_free(x->substitution);
    x->substitution = text ? string_new(text) : nullptr;
    return x->substitution;
}

// The atom of a matched text: what the atom parser reads when it reads the
// whole text as exactly one number or word, else the symbol of the text.
t_atom matchAtom(const char *text, size_t n) {
    t_atom out;
    if (n == 0) {
        atom_setsym(&out, gensym(""));
        return out;
    }
    // Plain decimal integers, the common case, read without the parser.
    size_t digits = text[0] == '-' ? 1 : 0;
    while (digits < n && tessel::kernel::isDigit(text[digits])) ++digits;
    if (digits == n && n < 19 && (text[0] != '-' || n > 1)) {
        atom_setlong(&out, tessel::kernel::parseDecimalToken(text, n));
        return out;
    }
    std::string s(text, n);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    bool taken = false;
    if (atom_setparse(&ac, &av, s.c_str()) == 0 && ac == 1 &&
        (av[0].a_type == ATOMTYPE_LONG || av[0].a_type == ATOMTYPE_FLOAT ||
         // A quoted word reads as the word inside: that is not the match.
         (av[0].a_type == ATOMTYPE_SYM && s == av[0].a_w.w_sym->s_name))) {
        out = av[0];
        taken = true;
    }
    sysmem_freeptr(av);
    if (!taken) atom_setsym(&out, gensym(s.c_str()));
    return out;
}

// The kept matches, flat: per match its start and end, then the start and
// end of each group (-1 where a group took no part).
class Matches {
public:
    explicit Matches(int groups) : groups_(groups), stride_(2 + 2 * size_t(groups)) {}
    void add(const int *vector, int pairs) {
        size_t at = data_.size();
        data_.resize(at + stride_, -1);
        data_[at] = vector[0];
        data_[at + 1] = vector[1];
        for (int g = 1; g <= groups_ && g < pairs; ++g) {
            data_[at + 2 * size_t(g)] = vector[2 * g];
            data_[at + 2 * size_t(g) + 1] = vector[2 * g + 1];
        }
    }
    size_t size() const { return data_.size() / stride_; }
    int groups() const { return groups_; }
    int start(size_t i) const { return data_[i * stride_]; }
    int end(size_t i) const { return data_[i * stride_ + 1]; }
    // Group g (1 up) of match i: start and end.
    std::pair<int, int> group(size_t i, int g) const {
        size_t at = i * stride_ + 2 * size_t(g);
        return {data_[at], data_[at + 1]};
    }

private:
    int groups_;
    size_t stride_;
    std::vector<int> data_;
};

// Appends match i's atoms: the whole match, then the groups' array.
void keepMatchAtoms(std::vector<t_atom> &atoms, const char *text, const Matches &m, size_t i) {
    atoms.push_back(matchAtom(text + m.start(i), size_t(m.end(i) - m.start(i))));
    if (m.groups() <= 0) return;
    std::vector<t_atom> groups(static_cast<size_t>(m.groups()));
    for (int g = 1; g <= m.groups(); ++g) {
        auto [s, e] = m.group(i, g);
        if (s < 0 || e < s) atom_setsym(&groups[size_t(g - 1)], gensym(""));
        else groups[size_t(g - 1)] = matchAtom(text + s, size_t(e - s));
    }
    t_atom a;
    atom_setobj(&a, atomarray_new(t_atom_long(groups.size()), groups.data()));
    atoms.push_back(a);
}

// The template with each "%n" replaced by the text of group n.
void expand(Regex *x, const std::string &tmpl, const char *text, const Matches &m, size_t match, std::string &out) {
    int groupCount = m.groups();
    for (size_t i = 0; i < tmpl.size(); ++i) {
        char c = tmpl[i];
        if (c != '%' || i + 1 >= tmpl.size()) {
            out += c;
            continue;
        }
        char next = tmpl[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (next < '0' || next > '9') {
            out += c;
            continue;
        }
        // A number as C reads integer literals: 0x... hexadecimal, 0... octal.
        char *end = nullptr;
        long n = std::strtol(tmpl.c_str() + i + 1, &end, 0);
        size_t used = size_t(end - (tmpl.c_str() + i + 1));
        if (n < 1) { // "%0" stands for nothing
            i += used;
            continue;
        }
        if (n > groupCount) {
            object_error(&x->ob, "only %d backreferences in result\n", groupCount);
            out.append(tmpl, i, std::string::npos);
            return;
        }
        auto [s, e] = m.group(match, int(n));
        if (s >= 0 && e >= s) out.append(text + s, size_t(e - s));
        i += used;
    }
}

// The newline conventions in which CR LF is one newline.
bool crlfIsNewline(const pcre *re, const pcre_extra *study) {
    unsigned long options = 0;
    pcre_fullinfo(re, study, PCRE_INFO_OPTIONS, &options);
    // The newline bits are a three-bit field; 0 means the configured default.
    unsigned long nl = options & (PCRE_NEWLINE_CR | PCRE_NEWLINE_LF | PCRE_NEWLINE_ANY);
    if (nl == 0) {
        int d = 0;
        pcre_config(PCRE_CONFIG_NEWLINE, &d);
        nl = d == 13 ? PCRE_NEWLINE_CR : d == 10 ? PCRE_NEWLINE_LF : d == 3338 ? PCRE_NEWLINE_CRLF
             : d == -2 ? PCRE_NEWLINE_ANYCRLF : d == -1 ? PCRE_NEWLINE_ANY : 0;
    }
    return nl == PCRE_NEWLINE_CRLF || nl == PCRE_NEWLINE_ANY || nl == PCRE_NEWLINE_ANYCRLF;
}

bool utf8Mode(const pcre *re, const pcre_extra *study) {
    unsigned long options = 0;
    pcre_fullinfo(re, study, PCRE_INFO_OPTIONS, &options);
    return (options & PCRE_UTF8) != 0;
}

// One run of the pattern; the pairs it filled, or PCRE's negative result.
// The vector is sized to the pattern's groups (PCRE fills every entry of the
// size it is given on each run), never beyond the 256 pairs kept.
int runOnce(Regex *x, const char *text, int length, int offset, int options, int *vector, int groupCount) {
    int size = std::min(kVectorSize, 3 * (groupCount + 1));
    int rc = pcre_exec(x->compiled, x->study, text, length, offset, options, vector, size);
    if (rc == 0) {
        object_error(&x->ob, "too many substrings in a match: at most %d are kept", kMaxPairs - 1);
        rc = kMaxPairs;
    }
    return rc;
}

t_max_err regexExecute(Regex *x, const char *text, t_atomarray **matchesOut, t_string **resultOut,
                       t_atomarray **offsetsOut) {
    if (matchesOut) *matchesOut = nullptr;
    if (resultOut) *resultOut = nullptr;
    if (offsetsOut) *offsetsOut = nullptr;
    if (!x || !x->compiled || !text) return -1;
    size_t total = std::strlen(text);
    if (total > size_t(INT32_MAX)) return PCRE_ERROR_BADOFFSET;
    int length = int(total);
    int groupCount = 0;
    pcre_fullinfo(x->compiled, x->study, PCRE_INFO_CAPTURECOUNT, &groupCount);

    Matches kept(std::min(groupCount, kMaxPairs - 1));
    int vector[kVectorSize];
    int rc = runOnce(x, text, length, 0, 0, vector, groupCount);
    if (rc < 0) return rc;
    auto keep = [&](int pairs) {
        // An empty match at the very end of the text is not kept.
        if (vector[0] == vector[1] && vector[0] == length) return;
        kept.add(vector, pairs);
    };
    // \K inside a lookahead can put a match's start after its end: such a
    // match holds no text, and no search can go on from it. The search is
    // abandoned there, keeping the matches before it.
    auto inverted = [&] { return vector[0] > vector[1]; };
    if (!inverted()) keep(rc);

    bool crlf = crlfIsNewline(x->compiled, x->study);
    bool utf8 = utf8Mode(x->compiled, x->study);
    // The next search starts one character after start, searching freely.
    auto stepOver = [&](int start) {
        vector[1] = start + 1;
        if (crlf && start < length - 1 && text[start] == '\r' && text[start + 1] == '\n') {
            ++vector[1];
        } else if (utf8) {
            while (vector[1] < length && (static_cast<unsigned char>(text[vector[1]]) & 0xC0) == 0x80) ++vector[1];
        }
        vector[0] = vector[1] - 1; // not empty: the next run searches freely
    };
    while (!inverted()) {
        int options = 0;
        int start = vector[1];
        if (vector[0] == vector[1]) {
            if (vector[0] == length) break;
            options = PCRE_NOTEMPTY_ATSTART | PCRE_ANCHORED;
        }
        // The first run checked the whole text's UTF-8; every later start is
        // a character boundary, so checking again would only cost a pass over
        // the text per match.
        rc = runOnce(x, text, length, start, options | PCRE_NO_UTF8_CHECK, vector, groupCount);
        if (rc == PCRE_ERROR_NOMATCH) {
            if (options == 0) break;
            // No non-empty match here: step one character and search on.
            stepOver(start);
            continue;
        }
        if (rc < 0) return rc;
        if (inverted()) break;
        // A match that is not empty yet ends where the search began had its
        // start moved back by \K in a lookbehind: the next search from its
        // end would find it again. It is the one found before; step on.
        if (vector[1] <= start && vector[0] != vector[1]) {
            if (start >= length) break;
            stepOver(start);
            continue;
        }
        keep(rc);
    }
    if (kept.size() == 0) return -1;

    // The arrays are made whole: appending atom by atom would copy them
    // once per match.
    if (matchesOut) {
        std::vector<t_atom> atoms;
        atoms.reserve(kept.size() * (kept.groups() > 0 ? 2 : 1));
        for (size_t i = 0; i < kept.size(); ++i) keepMatchAtoms(atoms, text, kept, i);
        *matchesOut = atomarray_new(t_atom_long(atoms.size()), atoms.data());
        atomarray_flags(*matchesOut, ATOMARRAY_FLAG_FREECHILDREN);
    }
    if (offsetsOut) {
        std::vector<t_atom> pairs(kept.size() * 2);
        for (size_t i = 0; i < kept.size(); ++i) {
            atom_setlong(&pairs[2 * i], kept.start(i));
            atom_setlong(&pairs[2 * i + 1], kept.end(i));
        }
        *offsetsOut = atomarray_new(t_atom_long(pairs.size()), pairs.data());
    }
    if (resultOut && x->substitution) {
        const char *t = string_getptr(x->substitution);
        std::string tmpl = t ? t : "", out;
        out.reserve(size_t(length) + size_t(length) / 8);
        int from = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            // A start moved back by \K in a lookbehind may lie before the
            // end of the match before: no text stands between them then.
            if (kept.start(i) > from) out.append(text + from, size_t(kept.start(i) - from));
            expand(x, tmpl, text, kept, i, out);
            from = std::max(from, kept.end(i));
        }
        out.append(text + from, size_t(length - from));
        *resultOut = tessel::kernel::stringNewWithBytes(out.data(), out.size());
    }
    return 0;
}

void *regexNew(const char *pattern, const char *substitution) {
    auto *x = regexClass ? static_cast<Regex *>(object_alloc(regexClass)) : nullptr;
    if (!x) return nullptr;
    x->jitStack = pcre_jit_stack_alloc(32 * 1024, 1024 * 1024);
    if (pattern) regexSet(x, pattern);
    if (substitution) regexSetSubstitution(x, substitution);
    return x;
}

void regexFree(Regex *x) {
    releasePattern(x);
    if (x->jitStack) pcre_jit_stack_free(x->jitStack);
    x->jitStack = nullptr;
    if (x->substitution) object_free(x->substitution);
    x->substitution = nullptr;
}

} // namespace

void tesselpcre_initclass(void) {
    if (regexClass) return;
    t_class *c = class_new("tesselpcre", reinterpret_cast<method>(regexNew), reinterpret_cast<method>(regexFree),
                           int32_t(sizeof(Regex)), nullptr, ATOMTYPE_CANT, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(regexSet), "set", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(regexSetSubstitution), "set_substitution_string", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(regexExecute), "execute", ATOMTYPE_CANT, 0);
    if (class_register(gensym("nobox"), c) == 0) regexClass = c;
}
