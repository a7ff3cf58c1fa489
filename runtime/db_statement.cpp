// Query texts in the printf form become SQL with "?" parameters: each
// conversion is formatted on its own, and where it lands (inside a quoted
// literal, or where a name stands) decides whether it is bound, kept as a
// checked name or written in place.
#include "kernel/char_class.h"
#include "runtime/db_statement.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tessel::runtime {

namespace {

// The kind decides what a literal with conversions may become: in single quotes it is bound as a
// value, in double quotes it may also stay as a name.
enum class Quote { None, Single, Double };

// One conversion read from the format and formatted with its argument.
struct Conversion {
    std::string text;
    bool isText = false; // %s or %c: a value or a name, never a number
    // False for unknown or cut-short conversions, for wide texts, and for output that does not fit
    // the scratch buffer.
    bool ok = true;
};

bool isLength(char c) { return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't'; }

// Reads the conversion after a '%' at *p and formats it; *p moves past it.
// va_list is taken by pointer so the caller's position advances.
Conversion formatOne(const char *&p, va_list *ap) {
    // The directive is built up again piece by piece, so that snprintf gets one conversion and one
    // argument of the matching type.
    Conversion c;
    std::string directive = "%";
    while (*p && std::strchr("-+ #0'", *p)) directive += *p++;
    // A '*' takes its int from the arguments and is written as digits, so "%*d" with 5 and 42
    // becomes "%5d" and gives "   42". Width and precision have to be read before the value, in
    // the order the caller passed them.
    auto number = [&](void) {
        if (*p == '*') {
            ++p;
            directive += std::to_string(va_arg(*ap, int));
        } else {
            while (tessel::kernel::isDigit(*p)) directive += *p++;
        }
    };
    number();
    if (*p == '.') {
        directive += *p++;
        number();
    }
    // Kept apart from the directive because "q" is written back as "ll".
    std::string length;
    while (*p && isLength(*p)) length += *p++;
    // At the end of the format p stays on the terminator, and the 0 falls to the default case.
    char conv = *p ? *p++ : 0;
    char buf[512];
    int n = -1;
    auto withLength = [&](const char *len) { return directive + len + conv; };
    switch (conv) {
    case 'd':
    case 'i':
        // The type given to va_arg must be the one the caller passed, or the arguments after it
        // are misread. "h" and "hh" are read as int, since shorter integers are promoted in a
        // variadic call.
        if (length == "l") n = std::snprintf(buf, sizeof buf, withLength("l").c_str(), va_arg(*ap, long));
        else if (length == "ll" || length == "q")
            n = std::snprintf(buf, sizeof buf, withLength("ll").c_str(), va_arg(*ap, long long));
        else if (length == "j") n = std::snprintf(buf, sizeof buf, withLength("j").c_str(), va_arg(*ap, intmax_t));
        else if (length == "z") n = std::snprintf(buf, sizeof buf, withLength("z").c_str(), va_arg(*ap, ptrdiff_t));
        else if (length == "t") n = std::snprintf(buf, sizeof buf, withLength("t").c_str(), va_arg(*ap, ptrdiff_t));
        else n = std::snprintf(buf, sizeof buf, withLength(length.c_str()).c_str(), va_arg(*ap, int));
        break;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        if (length == "l") n = std::snprintf(buf, sizeof buf, withLength("l").c_str(), va_arg(*ap, unsigned long));
        else if (length == "ll" || length == "q")
            n = std::snprintf(buf, sizeof buf, withLength("ll").c_str(), va_arg(*ap, unsigned long long));
        else if (length == "j") n = std::snprintf(buf, sizeof buf, withLength("j").c_str(), va_arg(*ap, uintmax_t));
        else if (length == "z" || length == "t")
            n = std::snprintf(buf, sizeof buf, withLength("z").c_str(), va_arg(*ap, size_t));
        else n = std::snprintf(buf, sizeof buf, withLength(length.c_str()).c_str(), va_arg(*ap, unsigned));
        break;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // A float arrives promoted to double, so one branch serves both.
        if (length == "L") n = std::snprintf(buf, sizeof buf, withLength("L").c_str(), va_arg(*ap, long double));
        else n = std::snprintf(buf, sizeof buf, withLength("").c_str(), va_arg(*ap, double));
        break;
    case 'c':
        c.isText = true;
        n = std::snprintf(buf, sizeof buf, withLength("").c_str(), va_arg(*ap, int));
        break;
    case 'p': n = std::snprintf(buf, sizeof buf, withLength("").c_str(), va_arg(*ap, void *)); break;
    case 's': {
        c.isText = true;
        if (!length.empty()) break; // wide texts are not SQL text here
        const char *s = va_arg(*ap, const char *);
        if (!s) s = "(null)";
        // Texts can be longer than the scratch buffer: format into a string.
        int need = std::snprintf(nullptr, 0, directive.append("s").c_str(), s);
        if (need < 0) break;
        // One more byte for the terminator snprintf writes; the second resize takes it off again.
        // The directive already ends in 's' from the measuring call.
        c.text.resize(size_t(need) + 1);
        std::snprintf(c.text.data(), c.text.size(), directive.c_str(), s);
        c.text.resize(size_t(need));
        return c;
    }
    default: break; // %n, unknown or cut-short conversions
    }
    // Output of 512 characters or more is refused, not cut.
    if (n < 0 || size_t(n) >= sizeof buf) c.ok = false;
    else c.text.assign(buf, size_t(n));
    return c;
}

} // namespace

// Holds for 1 to 255 ASCII letters, digits and underscores with no digit in front: "user_id"
// passes, "2nd" and "a-b" do not.
bool isPlainIdentifier(const std::string &s) {
    if (s.empty() || s.size() > 255 || tessel::kernel::isDigit(s[0])) return false;
    for (unsigned char ch : s)
        if (!(tessel::kernel::isLetterOrDigit(ch) || ch == '_') || ch >= 0x80) return false;
    return true;
}

// Words, then at most one bracket of digits, commas and spaces. In "DECIMAL(10, 2)" the first loop
// stops at '(', the second at ')', and the text has to end there apart from spaces.
bool isColumnType(const char *s) {
    if (!s || !*s) return false;
    const char *p = s;
    while (tessel::kernel::isLetterOrDigit(*p) || *p == '_' || *p == ' ') ++p;
    if (p == s || tessel::kernel::isDigit(*s)) return false;
    if (*p == '(') {
        ++p;
        while (tessel::kernel::isDigit(*p) || *p == ',' || *p == ' ') ++p;
        if (*p++ != ')') return false;
        while (*p == ' ') ++p;
    }
    return *p == 0;
}

// A quoted literal may contain anything and is skipped as a whole; a doubled quote reads as two
// literals side by side. An empty text passes.
bool isColumnConstraint(const char *s) {
    if (!s) return false;
    for (const char *p = s; *p; ++p) {
        unsigned char ch = static_cast<unsigned char>(*p);
        if (ch == '\'') {
            const char *end = std::strchr(p + 1, '\'');
            if (!end) return false;
            p = end;
        } else if (!(tessel::kernel::isLetterOrDigit(ch) || std::strchr("_ ,.()+", ch) || (ch == '-' && p[1] != '-'))) {
            // A single '-' is let through for numbers such as "DEFAULT -1", but two in a row would
            // start an SQL comment.
            return false;
        }
    }
    return true;
}

// "SELECT * FROM %s WHERE name = '%s' AND n = %d" with users, O'Hara and 3 gives "SELECT * FROM
// users WHERE name = ? AND n = 3" and the one value O'Hara.
StatementError bindStatement(const char *fmt, va_list ap, size_t limit, BoundStatement &out, std::string *detail) {
    out.sql.clear();
    out.values.clear();
    if (!fmt) return StatementError::BadFormat;
    va_list args;
    // The walk uses up a copy, so the caller's list stays where it was. The loop has no return, so
    // va_end below is always reached.
    va_copy(args, ap);
    StatementError result = StatementError::None;
    Quote quote = Quote::None;
    std::string literal;     // the open literal's text, formatted, quotes undoubled
    std::string literalRaw;  // the same as written, for literals kept in place
    bool literalHasConversions = false;
    // The length of the text formatted the plain way, which the limit
    // counts; the walk goes on past a refused name to measure it.
    size_t plain = 0;
    // The first refusal stands; later ones change neither the result nor the detail.
    auto refuse = [&](StatementError e, const std::string &what) {
        if (result != StatementError::None) return;
        result = e;
        if (detail) *detail = what;
    };
    const char *p = fmt;
    while (*p && result != StatementError::BadFormat) {
        char ch = *p;
        if (ch == '%') {
            ++p;
            if (*p == '%') {
                ++p;
                ++plain;
                if (quote == Quote::None) out.sql += '%';
                else literal += '%', literalRaw += '%';
                continue;
            }
            Conversion c = formatOne(p, &args);
            plain += c.text.size();
            if (!c.ok) {
                refuse(StatementError::BadFormat, "unsupported conversion");
            } else if (quote != Quote::None) {
                // Argument text is added without looking for quotes in it, so a quote in a value
                // cannot close the literal. Only quotes in the format itself do that.
                literal += c.text;
                literalHasConversions = true;
            } else if (c.isText && !isPlainIdentifier(c.text)) {
                refuse(StatementError::BadName, c.text);
            } else {
                out.sql += c.text;
            }
            continue;
        }
        ++p;
        ++plain;
        const char q = quote == Quote::Single ? '\'' : '"';
        if (quote == Quote::None) {
            if (ch == '\'' || ch == '"') {
                quote = ch == '\'' ? Quote::Single : Quote::Double;
                literal.clear();
                // Starts with the opening quote, so the raw form can be copied out whole.
                literalRaw.assign(1, ch);
                literalHasConversions = false;
            } else {
                out.sql += ch;
            }
        } else if (ch == q && *p == q) { // a doubled quote stands for itself
            ++p;
            ++plain;
            literal += q;
            literalRaw.append(2, q);
        } else if (ch == q) {
            literalRaw += q;
            // A literal becomes one value however many pieces it has: '%%%s%%' with ab is bound as
            // %ab%. In double quotes, a plain name stays a quoted name.
            if (!literalHasConversions) out.sql += literalRaw;
            else if (quote == Quote::Double && isPlainIdentifier(literal)) out.sql += '"' + literal + '"';
            else {
                // The '?' and its value are added together, which keeps the values in the order of
                // their marks.
                out.sql += '?';
                out.values.push_back(literal);
            }
            quote = Quote::None;
        } else {
            literal += ch;
            literalRaw += ch;
        }
    }
    va_end(args);
    // A text of exactly `limit` characters is already too long, as in a buffer that needs room for
    // the terminator. Overrun takes precedence over a refused name, but not over a bad format,
    // where the length was not measured to the end.
    if (result != StatementError::BadFormat && plain >= limit) return StatementError::Overrun;
    if (result == StatementError::None && quote != Quote::None) {
        if (literalHasConversions) refuse(StatementError::BadFormat, "unterminated quoted value");
        else out.sql += literalRaw;
    }
    return result;
}

// "VALUES ('it''s', 5)" becomes "VALUES (?, 5)" with the value it's. After a refusal `out` may be
// partly filled, so callers must check the result first.
StatementError liftLiterals(const char *sql, BoundStatement &out, std::string *detail) {
    out.sql.clear();
    out.values.clear();
    auto refuse = [&](const char *what) {
        if (detail) *detail = what;
        return StatementError::BadFormat;
    };
    if (!sql) return refuse("no statement");
    for (const char *p = sql; *p; ++p) {
        const char ch = *p;
        if (ch == '\'') {
            std::string value;
            // Ends with p on the closing quote, which the outer loop then steps over.
            for (++p;; ++p) {
                if (!*p) return refuse("unterminated quoted value");
                if (*p == '\'' && p[1] == '\'') {
                    value += '\'';
                    ++p;
                } else if (*p == '\'') {
                    break;
                } else {
                    value += *p;
                }
            }
            out.sql += '?';
            out.values.push_back(std::move(value));
        } else if (ch == '"') { // a quoted name: kept as written
            // A doubled quote inside a name reads as two names side by side, and copying both
            // gives the same text.
            const char *end = std::strchr(p + 1, '"');
            if (!end) return refuse("unterminated quoted name");
            out.sql.append(p, size_t(end - p) + 1);
            p = end;
        } else if ((ch == '-' && p[1] == '-') || (ch == '/' && p[1] == '*')) {
            // Quoted parts were dealt with above, so "--" inside a value or a name does not get
            // here.
            return refuse("comment in a statement");
        } else if (ch == ';') {
            // One closing semicolon, with blanks after it, is accepted and dropped: "SELECT 1; "
            // becomes "SELECT 1".
            for (const char *rest = p + 1; *rest; ++rest)
                if (!tessel::kernel::isBlank(*rest)) return refuse("second statement");
            break;
        } else {
            out.sql += ch;
        }
    }
    return StatementError::None;
}

} // namespace tessel::runtime
