// The expression parser's matching pass and parser. The matching pass pairs
// parentheses and brackets, tells unary minus from binary, and makes names
// into tables and function calls; the parser cuts each segment at its
// loosest-binding operator (the rightmost of equal priority, so binary
// operators group from the left) and writes prefix order: an operator,
// then its operands; a function, then its arguments; a table, then its
// index.
#include <cstdio>
#include <cstring>

#include "builtins/expr/expr_node.h"
#include "builtins/expr/expr_parse.h"
#include "kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

namespace tessel::builtins::expr {

namespace {

bool isOp(const t_ex_node &n, int64_t op) { return n.kind == EXKIND_OP && n.v.op == op; }
bool isGroup(const t_ex_node &n) { return n.kind == EXKIND_PAREN || n.kind == EXKIND_BRACKET; }

// Matches from `at` until the closer (0: none, the whole vector); the index
// of the closer, or -1 after an error.
t_atom_long exMatch(t_expr *x, t_ex_node *nodes, t_atom_long at, int64_t closer) {
    t_object *ob = &x->ob;
    t_atom_long first = at;
    for (;; ++at) {
        t_ex_node &n = nodes[at];
        switch (n.kind) {
        case EXKIND_END:
            if (closer) {
                object_error(ob, "open %s not matched", closer == OP_RP ? "parenthesis" : "bracket");
                return -1;
            }
            return at;
        case EXKIND_OP: {
            if (closer && n.v.op == closer) return at;
            if ((n.v.op == OP_RP && closer == OP_RB) || (n.v.op == OP_RB && closer == OP_RP)) {
                object_error(ob, "parenthesis or brackets not matched");
                return -1;
            }
            if (n.v.op == OP_SUB) {
                // A minus is unary at the start of the segment or after an operator other than a
                // closer. In "3-(-2)" the first follows a number and stays binary, while the
                // second comes first in its own nested call and becomes OP_NEG, as one after a
                // comma would.
                bool unary = at == first || (nodes[at - 1].kind == EXKIND_OP && nodes[at - 1].v.op != OP_RP &&
                                             nodes[at - 1].v.op != OP_RB);
                if (unary) n.v.op = OP_NEG;
            }
            if (n.v.op == OP_LP || n.v.op == OP_LB) {
                bool paren = n.v.op == OP_LP;
                t_atom_long close = exMatch(x, nodes, at + 1, paren ? OP_RP : OP_RB);
                if (close < 0) return -1;
                n.kind = paren ? EXKIND_PAREN : EXKIND_BRACKET;
                n.v.closing = &nodes[close];
                at = close;
            }
            break;
        }
        case EXKIND_NAME: {
            const t_ex_node &next = nodes[at + 1];
            if (isOp(next, OP_LB)) {
                t_symbol *s = gensym(n.v.name);
                if (!s) {
                    object_error(ob, "problems with ex_getsym");
                    return -1;
                }
                // The text belongs to the node and shares its union with `sym`, so it is freed
                // before `sym` replaces it. On the error paths the kind is still EXKIND_NAME and
                // the text is left for freeTokens.
                sysmem_freeptr(n.v.name);
                n.kind = EXKIND_TABLE;
                n.v.sym = s;
            } else if (isOp(next, OP_LP)) {
                const ExFunc *f = findFunction(n.v.name);
                if (!f) {
                    object_error(ob, "function %s not found", n.v.name);
                    return -1;
                }
                sysmem_freeptr(n.v.name);
                n.kind = EXKIND_FUNC;
                n.v.func = f;
            } else {
                object_error(ob, "bad string \"%s\"", n.v.name);
                return -1;
            }
            break;
        }
        case EXKIND_TABLE:
        case EXKIND_FUNC:
        case EXKIND_PAREN:
        case EXKIND_BRACKET: object_error(ob, "ex_match: unexpected type, %ld", long(n.kind)); return -1;
        default:
            if ((n.kind >= 10 && n.kind <= 15) || n.kind > EXKIND_SIGNALVAR) {
                object_error(ob, "ex_match: bad type\n");
                return -1;
            }
            break;
        }
    }
}

// Where the prefix vector is being written. The recursive calls share one cursor, so appending a
// node before parsing its operands is what puts it in front of them.
struct ParseOut {
    t_ex_node *nodes;
    t_atom_long at;
};

// The index after an item that starts at `i` (a group, a call or a table
// element counts as one).
t_atom_long afterItem(const t_ex_node *nodes, t_atom_long i) {
    const t_ex_node &n = nodes[i];
    if (isGroup(n)) return (n.v.closing - nodes) + 1;
    if ((n.kind == EXKIND_FUNC || n.kind == EXKIND_TABLE || n.kind == EXKIND_TABLEVAR) && isGroup(nodes[i + 1]))
        return (nodes[i + 1].v.closing - nodes) + 1;
    return i + 1;
}

bool isUnaryOp(int64_t op) { return op == OP_NEG || op == OP_NOT || op == OP_LNOT; }

// Parses the segment [b, e) of the token vector into out; false after an
// error (a segment that is empty fails without one).
bool exParse(t_expr *x, t_ex_node *nodes, t_atom_long b, t_atom_long e, ParseOut &out, long *argCount) {
    t_object *ob = &x->ob;
    auto dump = [&](const char *message) {
        ex_print(nodes + b, long(e - b));
        object_error(ob, "%s", message);
        return false;
    };
    if (b >= e) return false;
    long items = 0;
    t_atom_long split = -1;
    int64_t splitPriority = 0;
    for (t_atom_long i = b; i < e;) {
        const t_ex_node &n = nodes[i];
        switch (n.kind) {
        case EXKIND_OP: {
            // A comma needs a function's argument list around it and something on both sides.
            // Other operators are checked here only for a right side; a missing left side shows
            // after the scan.
            if (n.v.op == OP_COMMA) {
                if (!argCount || i == b || i + 1 >= e) return dump("illegal comma");
            } else if (i + 1 >= e) {
                return dump("missing operand");
            }
            // `<=` moves the split to the right among equals: "1-2-3" splits at the second minus
            // and gives "- - 1 2 3", that is (1-2)-3. In "1+2*3" the "*" (priority 12) does not
            // replace the "+" (11).
            if (split < 0 || priorityOf(n.v.op) <= splitPriority) {
                split = i;
                splitPriority = priorityOf(n.v.op);
            }
            ++items;
            ++i;
            continue;
        }
        case EXKIND_TABLE:
        case EXKIND_TABLEVAR: {
            if (i + 1 >= e || nodes[i + 1].kind != EXKIND_BRACKET) return dump("tables need left bracket");
            t_atom_long next = afterItem(nodes, i);
            if (i == b && next == e) {
                out.nodes[out.at++] = n;
                t_ex_node *closing = nodes[i + 1].v.closing;
                return exParse(x, nodes, i + 2, closing - nodes, out, nullptr);
            }
            ++items;
            i = next;
            continue;
        }
        case EXKIND_FUNC: {
            if (i + 1 >= e || nodes[i + 1].kind != EXKIND_PAREN) {
                object_error(ob, "ex_parse: no parenthesis\n");
                return false;
            }
            t_atom_long next = afterItem(nodes, i);
            if (i == b && next == e) {
                t_atom_long inside = i + 2, closing = nodes[i + 1].v.closing - nodes;
                if (inside == closing) return dump("missing argument");
                out.nodes[out.at++] = n;
                long args = 0;
                if (!exParse(x, nodes, inside, closing, out, &args)) return false;
                // Commas were counted, not arguments, hence args + 1: "f(a,b,c)" ends with args at
                // 2 and fits a function whose argc is 3.
                if (args + 1 != n.v.func->argc) {
                    object_error(ob, "function \"%s\" needs %ld arguments", n.v.func->name, long(n.v.func->argc));
                    return false;
                }
                return true;
            }
            ++items;
            i = next;
            continue;
        }
        case EXKIND_SYMBOL:
        case EXKIND_INLETSYMBOL:
            if (!argCount) return dump("symbols allowed for functions only");
            [[fallthrough]];
        case EXKIND_INT:
        case EXKIND_FLOAT:
        case EXKIND_INTVAR:
        case EXKIND_FLOATVAR:
        case EXKIND_SIGNALVAR:
            if (i == b && i + 1 == e) {
                out.nodes[out.at++] = n;
                return true;
            }
            ++items;
            ++i;
            continue;
        case EXKIND_PAREN:
        case EXKIND_BRACKET: {
            t_atom_long next = afterItem(nodes, i);
            // A group around the whole segment vanishes, as prefix order needs no parentheses.
            // Brackets without a table in front group the same way.
            if (i == b && next == e) {
                t_atom_long inside = i + 1, closing = n.v.closing - nodes;
                if (inside == closing) return dump(n.kind == EXKIND_PAREN ? "empty \"()\"" : "empty \"[]\"");
                return exParse(x, nodes, inside, closing, out, nullptr);
            }
            ++items;
            i = next;
            continue;
        }
        default: {
            ex_print(nodes + b, long(e - b));
            object_error(ob, "ex_parse: type = 0x%lx\n", (unsigned long)n.kind);
            return false;
        }
        }
    }
    if (split < 0) return dump("missing operation");
    if (items < 2) return dump("missing operand");
    // Two items can only be a unary operator and its operand: "-5" passes, while "*5" fails the
    // isUnaryOp test.
    if (items == 2) {
        if (split != b) {
            object_error(ob, "ex_parse: unary operator should be first");
            return false;
        }
        if (!isUnaryOp(nodes[split].v.op)) return dump("not a uniary operator");
        out.nodes[out.at++] = nodes[split];
        return exParse(x, nodes, b + 1, e, out, argCount);
    }
    if (split == b) return dump("missing operand");
    // argCount cannot be null for a comma, as the scan refuses one without it. The comma itself is
    // not written, so the arguments simply follow each other after the function.
    if (nodes[split].v.op == OP_COMMA) ++*argCount;
    else out.nodes[out.at++] = nodes[split];
    return exParse(x, nodes, b, split, out, argCount) && exParse(x, nodes, split + 1, e, out, argCount);
}

} // namespace

// The token vector lives only during this call; on success x owns the new vector, and exprFree
// releases it.
int exprParse(t_expr *x, const char *text) {
    x->parsed = nullptr;
    t_atom_long count = 0;
    t_ex_node *tokens = tokenVector(x, text, &count);
    if (!tokens) return 1;
    // Some names may not have been converted yet and still own their texts, so this path needs
    // freeTokens rather than a plain free.
    if (exMatch(x, tokens, 0, 0) < 0) {
        freeTokens(tokens, count);
        return 1;
    }
    // `count` includes the end node. A token is written at most once, and groups and commas are
    // dropped, so `count` nodes also have room for the final end node.
    auto *parsed = reinterpret_cast<t_ex_node *>(sysmem_newptrclear(sizeof(t_ex_node) * uint64_t(count)));
    if (!parsed) {
        object_error(&x->ob, "out of memory");
        freeTokens(tokens, count);
        return 1;
    }
    // Nodes are copied by value, and no group node is among them, so no `closing` pointer into the
    // token vector outlives it.
    ParseOut out{parsed, 0};
    bool ok = exParse(x, tokens, 0, count - 1, out, nullptr);
    // Every name became a table or a function; the vector holds no texts.
    sysmem_freeptr(tokens);
    if (!ok) {
        sysmem_freeptr(parsed);
        return 1;
    }
    parsed[out.at].kind = EXKIND_END;
    x->parsed = parsed;
    return 0;
}

// Takes token vectors and parsed vectors alike. exParse passes a length because a segment in the
// middle of the vector has no end node of its own; an end node met earlier still stops the
// printing.
void ex_print(const t_ex_node *nodes, long count) {
    if (!nodes) return;
    for (long k = 0; count < 0 || k < count; ++k) {
        const t_ex_node &n = nodes[k];
        char line[300] = "";
        switch (n.kind) {
        // This `break` leaves only the switch; the test after the switch ends the loop.
        case EXKIND_END: count = k; break;
        case EXKIND_INT: std::snprintf(line, sizeof line, "%ld ", long(n.v.i)); break;
        case EXKIND_FLOAT: std::snprintf(line, sizeof line, "%f ", n.v.f); break;
        case EXKIND_OP: {
            const char *sign = nullptr;
            switch (n.v.op) {
            case OP_SEMI: sign = ";"; break;
            case OP_COMMA: sign = ","; break;
            case OP_LOR: sign = "||"; break;
            case OP_LAND: sign = "&&"; break;
            case OP_BOR: sign = "|"; break;
            case OP_XOR: sign = "^"; break;
            case OP_BAND: sign = "&"; break;
            case OP_NE: sign = "!="; break;
            case OP_EQ: sign = "=="; break;
            case OP_GE: sign = ">="; break;
            case OP_GT: sign = ">"; break;
            case OP_LE: sign = "<="; break;
            case OP_LT: sign = "<"; break;
            case OP_SR: sign = ">>"; break;
            case OP_SL: sign = "<<"; break;
            case OP_SUB: sign = "-"; break;
            case OP_ADD: sign = "+"; break;
            case OP_MOD: sign = "%"; break;
            case OP_DIV: sign = "/"; break;
            case OP_MUL: sign = "*"; break;
            case OP_NEG: sign = "-"; break;
            case OP_NOT: sign = "~"; break;
            case OP_LNOT: sign = "!"; break;
            case OP_RB: sign = "] "; break;
            case OP_LB: sign = "["; break;
            case OP_RP: sign = ") "; break;
            case OP_LP: sign = "("; break;
            default: error("ex_print: bad op 0x%lx", (unsigned long)n.v.op); continue;
            }
            std::snprintf(line, sizeof line, "%s", sign);
            break;
        }
        case EXKIND_NAME: std::snprintf(line, sizeof line, "%s ", n.v.name); break;
        case EXKIND_FUNC: std::snprintf(line, sizeof line, "%s ", n.v.func->name); break;
        case EXKIND_TABLE:
            post("%s ", n.v.sym->s_name);
            std::snprintf(line, sizeof line, "\"%s\" ", n.v.sym->s_name);
            break;
        case EXKIND_SYMBOL: std::snprintf(line, sizeof line, "\"%s\" ", n.v.sym->s_name); break;
        case EXKIND_INLETSYMBOL: std::snprintf(line, sizeof line, "\"$s%ld\" ", long(n.v.index + 1)); break;
        // A matched opener has lost its operator code, so its sign is printed by kind; its closer
        // is still an operator and is printed by the inner switch.
        case EXKIND_PAREN: std::strcpy(line, "("); break;
        case EXKIND_BRACKET: std::strcpy(line, "["); break;
        // Nodes count inlets from 0 and the text from 1: index 0 prints as $i1.
        case EXKIND_INTVAR: std::snprintf(line, sizeof line, "$i%ld ", long(n.v.index + 1)); break;
        case EXKIND_FLOATVAR: std::snprintf(line, sizeof line, "$f%ld ", long(n.v.index + 1)); break;
        case EXKIND_TABLEVAR: std::snprintf(line, sizeof line, "$s%ld ", long(n.v.index + 1)); break;
        case EXKIND_SIGNALVAR: std::snprintf(line, sizeof line, "$~%ld ", long(n.v.index + 1)); break;
        default: error("ex_print: bad type 0x%lx", (unsigned long)n.kind); continue;
        }
        if (n.kind == EXKIND_END) break;
        post("%s", line);
    }
    post("%s", "");
}

} // namespace tessel::builtins::expr
