// The expression text and its scanner: the atoms of the box become one text
// of at most 255 characters, and the scanner turns the text into a vector
// of tokens (numbers, operators, names, inlet variables, quoted symbols),
// filling the kinds of the object's inlet variables as it meets them.
#include <cstdio>
#include <cstring>

#include "builtins/expr/expr_node.h"
#include "builtins/expr/expr_parse.h"
#include "kernel/char_class.h"
#include "kernel/memory.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

namespace tessel::builtins::expr {

namespace {

// Callers of argstostr must pass a buffer of at least this size: the function fills it up to index
// 255 and does not check the real room.
constexpr size_t kExprTextRoom = 256; // 255 characters and the terminator
// A token takes at least one character, so a text of 255 characters gives at most 255 tokens and
// the end node. That is 256 nodes, which one growth from 200 to 400 covers.
constexpr t_atom_long kTokensAtFirst = 200;
constexpr t_atom_long kTokensGrowth = 200;

// Digits count as name characters too, so getoken has to try a number before a name. A name can
// therefore hold digits but not begin with one.
bool isNameChar(char c) {
    return c == '#' || c == '_' || tessel::kernel::isLetterOrDigit(c);
}


// A number from p: base 16 after "0x", a fraction after one "." in base
// 10, each fraction digit divided in single precision. False for a
// malformed number (p is left at its start then).
bool scanNumber(const char *&p, t_ex_node &n) {
    // The scan runs on a copy, so that a failed call leaves p at the number and getoken can quote
    // it in its message.
    const char *s = p;
    uint32_t base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    // Unsigned arithmetic makes a long number wrap modulo 2^32. The result is then read as signed:
    // 3000000000 becomes -1294967296.
    uint32_t whole = 0;
    bool fraction = false;
    double sum = 0.0;
    float power = 1.0f;
    for (;; ++s) {
        char c = *s;
        int digit;
        if (tessel::kernel::isDigit(c)) {
            digit = c - '0';
        } else if (tessel::kernel::isHexDigit(c)) {
            // Exponents are not accepted: in "12e3" the "e" is a hex digit outside base 16, so the
            // whole number is refused. A letter beyond "f" just ends the number.
            if (base != 16) return false;
            digit = tessel::kernel::hexDigitValue(c);
        } else if (c == '.') {
            if (fraction || base == 16) return false;
            fraction = true;
            // The whole part goes through 32 signed bits here as well, so it wraps as an integer
            // does. For a lone "." it is 0, which makes the token 0.0.
            sum = double(int32_t(whole));
            continue;
        } else {
            break;
        }
        if (fraction) {
            power *= 10.0f;
            // "1.25" runs as 1.0, then plus 2/10, then plus 5/100. Each quotient is rounded to
            // single precision before it is added to the double sum, so digits may differ from
            // those of a direct double conversion.
            sum += double(float(digit) / power);
        } else {
            whole = whole * base + uint32_t(digit);
        }
    }
    p = s;
    // The "." alone decides the kind, not the value: "2." is a float and "2" an integer.
    if (fraction) {
        n.kind = EXKIND_FLOAT;
        n.v.f = sum;
    } else {
        n.kind = EXKIND_INT;
        n.v.i = int32_t(whole);
    }
    return true;
}

void setOp(t_ex_node &n, int64_t op) {
    n.kind = EXKIND_OP;
    n.v.op = op;
}

// The operator at p (p moves past it); false when p holds none.
bool scanOperator(const char *&p, t_ex_node &n) {
    // p must not stand at the terminator, because the character after it is read as well. getoken
    // returns the end node before it comes here.
    char c = *p, next = p[1];
    auto two = [&](int64_t op) {
        setOp(n, op);
        p += 2;
        return true;
    };
    auto one = [&](int64_t op) {
        setOp(n, op);
        p += 1;
        return true;
    };
    // The two-character forms are tested first, otherwise "<<" would come out as two OP_LT. A "-"
    // is an operator wherever it stands, so "-3" gives OP_SUB and then the integer 3. "=" is
    // missing here because getoken handles it.
    switch (c) {
    case '!': return next == '=' ? two(OP_NE) : one(OP_LNOT);
    case '&': return next == '&' ? two(OP_LAND) : one(OP_BAND);
    case '|': return next == '|' ? two(OP_LOR) : one(OP_BOR);
    case '<': return next == '<' ? two(OP_SL) : next == '=' ? two(OP_LE) : one(OP_LT);
    case '>': return next == '=' ? two(OP_GE) : next == '>' ? two(OP_SR) : one(OP_GT);
    case '%': return one(OP_MOD);
    case '(': return one(OP_LP);
    case ')': return one(OP_RP);
    case '*': return one(OP_MUL);
    case '+': return one(OP_ADD);
    case ',': return one(OP_COMMA);
    case '-': return one(OP_SUB);
    case '/': return one(OP_DIV);
    case '[': return one(OP_LB);
    case ']': return one(OP_RB);
    case '^': return one(OP_XOR);
    case '~': return one(OP_NOT);
    default: return false;
    }
}

} // namespace

void argstostr(t_atom_long argc, const t_atom *argv, char *text) {
    text[0] = 0;
    size_t used = 0;
    for (t_atom_long i = 0; i < argc && argv; ++i) {
        // The extra 64 characters let the longest "%f" text of a finite double, 317 characters
        // with its sign, fit with the blank and the terminator. A longer symbol is cut by
        // snprintf, but is still long enough to reach the truncation below.
        char word[kExprTextRoom + 64];
        const t_atom &a = argv[i];
        switch (a.a_type) {
        case ATOMTYPE_LONG:
        case ATOMTYPE_DEFLONG: std::snprintf(word, sizeof word, "%lld ", (long long)a.a_w.w_long); break;
        // "%f" keeps six decimals, so 0.1234567 enters the expression as 0.123457. The blank after
        // each word keeps neighbouring atoms from running together into one token.
        case ATOMTYPE_FLOAT: std::snprintf(word, sizeof word, "%f ", a.a_w.w_float); break;
        case ATOMTYPE_SYM: std::snprintf(word, sizeof word, "%s ", a.a_w.w_sym ? a.a_w.w_sym->s_name : ""); break;
        case ATOMTYPE_SEMI: std::strcpy(word, "; "); break;
        case ATOMTYPE_COMMA: std::strcpy(word, ", "); break;
        case ATOMTYPE_DOLLAR: std::strcpy(word, "$ "); break;
        case ATOMTYPE_NOTHING:
        case ATOMTYPE_DEFSYM: continue;
        default: error("argstostr: wrong type %ld", long(a.a_type)); continue;
        }
        size_t n = std::strlen(word);
        // One place stays reserved for the terminator. With 250 characters used and a word of 10,
        // five are copied, the terminator goes to index 255 and the remaining atoms are dropped.
        // The caller gets the shortened text and no failure value.
        if (used + n > kExprTextRoom - 1) {
            std::memcpy(text + used, word, kExprTextRoom - 1 - used);
            text[kExprTextRoom - 1] = 0;
            error("expr: args truncated");
            return;
        }
        // Copying n + 1 characters brings the terminator along, so the text is a complete string
        // after every atom.
        std::memcpy(text + used, word, n + 1);
        used += n;
    }
}

ScanResult getoken(t_expr *x, const char *&p, t_ex_node &n) {
    t_object *ob = &x->ob;
    // The node starts as an end node, so reaching the terminator needs no further work, and most
    // failures leave it in that state.
    n.kind = EXKIND_END;
    n.v.i = 0;
    if (!p) {
        object_error(ob, "getoken: expression string not set\n");
        return ScanResult::Failed;
    }
    while (tessel::kernel::isSpaceOrTab(*p)) ++p;
    char c = *p;
    if (!c) return ScanResult::Token;
    if (c == ';') {
        object_error(ob, "expr: ';' not implemented\n");
        return ScanResult::Failed;
    }
    if (c == '=') {
        if (p[1] != '=') {
            object_error(ob, " =");
            return ScanResult::Failed;
        }
        setOp(n, OP_EQ);
        p += 2;
        return ScanResult::Token;
    }
    if (scanOperator(p, n)) return ScanResult::Token;
    // This test has to come before the one for names, since isNameChar accepts digits as well.
    if (tessel::kernel::isDigit(c) || c == '.') {
        if (!scanNumber(p, n)) {
            error("expr: syntax error %s", p);
            return ScanResult::Failed;
        }
        return ScanResult::Token;
    }
    if (c == '$') {
        const char *dollar = p;
        uint32_t kind;
        switch (p[1]) {
        case 'i': case 'I': kind = EXKIND_INTVAR; break;
        case 'f': case 'F': kind = EXKIND_FLOATVAR; break;
        case 's': case 'S': kind = EXKIND_TABLEVAR; break;
        case '~': kind = EXKIND_SIGNALVAR; break;
        default: object_error(ob, "syntax error %s", dollar); return ScanResult::Failed;
        }
        p += 2;
        const char *number = p;
        t_ex_node index{};
        // scanNumber succeeds without moving when no digit is there, as in "$i+", hence the
        // comparison of p with number. A fraction such as "$i1.5" is refused by its kind.
        if (!scanNumber(p, index) || index.kind != EXKIND_INT || p == number) {
            object_error(ob, "syntax error %s", number);
            return ScanResult::Failed;
        }
        // The range must be checked before the number is used as an index into vars.
        if (index.v.i < 1 || index.v.i > kExprInlets) {
            object_error(ob, "inlet out of range: %s", number);
            return ScanResult::Failed;
        }
        // The first use of an inlet settles its kind for the whole object: "$i1 + $f1" fails at
        // the second variable. EXKIND_END marks an inlet that has not been used yet.
        t_ex_node &var = x->vars[index.v.i - 1];
        if (var.kind != EXKIND_END && var.kind != kind) {
            object_error(ob, "inlets can only have one type: %s", dollar);
            return ScanResult::Failed;
        }
        var.kind = kind;
        n.kind = kind;
        // Inlets are numbered from 1 in the text and from 0 in the node: "$f3" gives index 2.
        n.v.index = index.v.i - 1;
        return ScanResult::Token;
    }
    if (c == '"') {
        const char *quote = p++;
        if (!*p || *p == '"') {
            object_error(ob, "empty symbol: %s", quote);
            return ScanResult::Failed;
        }
        const char *inner = p;
        t_ex_node token{};
        // The content of the quotes is read as one ordinary token, so blanks before it are
        // skipped, but a blank after it fails the test for the closing quote. The inner call has
        // already reported its own error.
        if (getoken(x, p, token) == ScanResult::Failed) return ScanResult::Failed;
        if (token.kind == EXKIND_NAME) {
            t_symbol *s = gensym(token.v.name);
            // The outer node will hold a symbol, and freeTokens releases only the texts of
            // EXKIND_NAME nodes, so the text has to be released here.
            sysmem_freeptr(token.v.name);
            if (!s) {
                object_error(ob, "getoken: problms with ex_getsym");
                return ScanResult::Failed;
            }
            n.kind = EXKIND_SYMBOL;
            n.v.sym = s;
        } else if (token.kind == EXKIND_TABLEVAR) {
            // A quoted "$s1" keeps the inlet's index in place of a symbol. The inner call has
            // already marked that inlet as EXKIND_TABLEVAR.
            n.kind = EXKIND_INLETSYMBOL;
            n.v.index = token.v.index;
        } else {
            object_error(ob, "bad symbol name: %s", inner);
            return ScanResult::Failed;
        }
        if (*p != '"') {
            if (n.kind == EXKIND_SYMBOL) n.kind = EXKIND_END;
            object_error(ob, "missing '\"'");
            return ScanResult::Failed;
        }
        ++p;
        return ScanResult::Token;
    }
    if (isNameChar(c)) {
        const char *start = p;
        while (isNameChar(*p)) ++p;
        size_t length = size_t(p - start);
        // The node owns this text from here on, and freeTokens releases it for as long as the kind
        // stays EXKIND_NAME.
        char *name = sysmem_newptr(length + 1);
        if (!name) {
            object_error(ob, "out of memory");
            return ScanResult::Failed;
        }
        std::memcpy(name, start, length);
        name[length] = 0;
        n.kind = EXKIND_NAME;
        n.v.name = name;
        return ScanResult::Token;
    }
    object_error(ob, "syntax error %s", p);
    return ScanResult::Failed;
}

t_ex_node *tokenVector(t_expr *x, const char *text, t_atom_long *count) {
    t_atom_long room = kTokensAtFirst, used = 0;
    auto *tokens = reinterpret_cast<t_ex_node *>(sysmem_newptrclear(sizeof(t_ex_node) * uint64_t(room)));
    if (!tokens) {
        object_error(&x->ob, "out of memory");
        return nullptr;
    }
    const char *p = text;
    for (;;) {
        // Room is made before the token is read, so the end node also finds a place. References
        // into the vector do not outlive a growth, which is why n is taken anew in each round.
        if (used == room) {
            auto *grown = reinterpret_cast<t_ex_node *>(
                sysmem_resizeptrclear(tokens, sizeof(t_ex_node) * uint64_t(room + kTokensGrowth)));
            // tokens keeps the old pointer until the resize is known to have succeeded, because
            // freeTokens still needs it to reach the name texts.
            if (!grown) {
                object_error(&x->ob, "out of memory");
                freeTokens(tokens, used);
                return nullptr;
            }
            tokens = grown;
            room += kTokensGrowth;
        }
        t_ex_node &n = tokens[used];
        if (getoken(x, p, n) == ScanResult::Failed) {
            // The failed node is not counted in used, so getoken must not leave a name text in it
            // when it fails.
            freeTokens(tokens, used);
            return nullptr;
        }
        ++used;
        if (n.kind == EXKIND_END) break;
    }
    *count = used;
    return tokens;
}

void freeTokens(t_ex_node *tokens, t_atom_long count) {
    if (!tokens) return;
    for (t_atom_long i = 0; i < count; ++i)
        if (tokens[i].kind == EXKIND_NAME) sysmem_freeptr(tokens[i].v.name);
    sysmem_freeptr(tokens);
}

} // namespace tessel::builtins::expr
