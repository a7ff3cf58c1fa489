// Evaluation of a parsed expression: 32-bit integers that wrap, doubles,
// and symbols (which count as integers: their identity reduced to 32
// bits). The result kind follows the operand kinds; division and remainder
// by zero report and go on with 1; table elements and function calls.
// The parsed vector is compiled once into postfix steps over a value stack
// of its own, so an evaluation is one loop that allocates nothing.
//
// A binary operator whose right operand is a constant or a variable takes it
// in its own step, and two integers take a direct path. An expression of
// integer constants and integer variables alone (no float, symbol, table or
// function) is also compiled into an integer program (one operation code per
// step over a stack of 32-bit integers), which runs first; a zero divisor
// sends it back to the steps, which report it. The function table is
// expr_functions.cpp.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "builtins/expr/expr_node.h"
#include "kernel/memory.h"
#include "tessel/builtins/table.h"
#include "tessel/runtime/post.h"

namespace tessel::builtins::expr {

namespace {

// What evaluation knows of each operator, by its number (the low half of
// its code): whether it takes one operand or two, and the codes that name
// it in the type errors: its own, or, for "/" and "%", one for a bad right
// operand after an integer, one after a float, and one for a bad left
// operand. Operators without an evaluation (the signs of groups, ";" and
// ",") have none.
enum class Arity : uint8_t { None, Unary, Binary };
struct OpInfo {
    Arity arity;
    int rightAfterInt, rightAfterFloat, left;
};

constexpr int kOperatorNumbers = 0x1C;
constexpr OpInfo kOpInfo[kOperatorNumbers] = {
    {Arity::None, 0, 0, 0},          // 0
    {Arity::None, 0, 0, 0},          // ";"
    {Arity::None, 0, 0, 0},          // ","
    {Arity::Binary, 774, 774, 774},  // "||"
    {Arity::Binary, 772, 772, 772},  // "&&"
    {Arity::Binary, 770, 770, 770},  // "|"
    {Arity::Binary, 768, 768, 768},  // "^"
    {Arity::Binary, 766, 766, 766},  // "&"
    {Arity::Binary, 764, 764, 764},  // "!="
    {Arity::Binary, 762, 762, 762},  // "=="
    {Arity::Binary, 760, 760, 760},  // ">="
    {Arity::Binary, 758, 758, 758},  // ">"
    {Arity::Binary, 756, 756, 756},  // "<="
    {Arity::Binary, 754, 754, 754},  // "<"
    {Arity::Binary, 752, 752, 752},  // ">>"
    {Arity::Binary, 750, 750, 750},  // "<<"
    {Arity::Binary, 748, 748, 748},  // "-"
    {Arity::Binary, 746, 746, 746},  // "+"
    {Arity::Binary, 709, 734, 739},  // "%"
    {Arity::Binary, 656, 676, 681},  // "/"
    {Arity::Binary, 632, 632, 632},  // "*"
    {Arity::Unary, 0, 0, 0},         // unary "-"
    {Arity::Unary, 0, 0, 0},         // "~"
    {Arity::Unary, 0, 0, 0},         // "!"
    {Arity::None, 0, 0, 0},          // "]"
    {Arity::None, 0, 0, 0},          // "["
    {Arity::None, 0, 0, 0},          // ")"
    {Arity::None, 0, 0, 0},          // "("
};

// The operator's entry, or the entry of no evaluation for a code outside
// the table.
const OpInfo &opInfoOf(int64_t op) {
    int64_t number = op & 0xFFFF;
    if (number < 0 || number >= kOperatorNumbers || (op >> 16) == 0) return kOpInfo[0];
    return kOpInfo[number];
}

bool isValue(uint32_t kind) { return kind == EXKIND_INT || kind == EXKIND_FLOAT || kind == EXKIND_SYMBOL; }
bool isFloatValue(const t_ex_node &n) { return n.kind == EXKIND_FLOAT; }

void setInt(t_ex_node *r, int32_t i) {
    r->kind = EXKIND_INT;
    r->v.i = i;
}
void setFloat(t_ex_node *r, double f) {
    r->kind = EXKIND_FLOAT;
    r->v.f = f;
}

int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// The lowest value divided by -1 has no quotient in 32 bits: it gives
// itself, with the remainder 0, instead of a trap.
int32_t quotient(int32_t a, int32_t b) { return b == -1 ? int32_t(0 - uint32_t(a)) : a / b; }
int32_t remainderOf(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

void divide(t_expr *x, const t_ex_node &l, const t_ex_node &r, t_ex_node *out) {
    if (!isFloatValue(l) && !isFloatValue(r)) {
        int32_t d = intOf(r);
        if (d == 0) {
            exprError(x, "divide by zero detected");
            d = 1;
        }
        setInt(out, quotient(intOf(l), d));
        return;
    }
    double d = floatOf(r);
    if (d == 0.0) {
        // An integer divided by a float zero is reported; a float divided by
        // zero silently keeps its value.
        if (!isFloatValue(l)) exprError(x, "divide by zero detected");
        d = 1.0;
    }
    setFloat(out, floatOf(l) / d);
}

void remainder(t_expr *x, const t_ex_node &l, const t_ex_node &r, t_ex_node *out) {
    int32_t d = intOf(r);
    if (d == 0) {
        exprError(x, "divide by zero detected");
        d = 1;
    }
    setInt(out, remainderOf(intOf(l), d));
}

template <class IntOp, class FloatOp>
void arithmetic(const t_ex_node &l, const t_ex_node &r, t_ex_node *out, IntOp iop, FloatOp fop) {
    if (!isFloatValue(l) && !isFloatValue(r)) setInt(out, iop(intOf(l), intOf(r)));
    else setFloat(out, fop(floatOf(l), floatOf(r)));
}

template <class Relation>
void comparison(const t_ex_node &l, const t_ex_node &r, t_ex_node *out, Relation rel) {
    if (!isFloatValue(l) && !isFloatValue(r)) setInt(out, rel(double(intOf(l)), double(intOf(r))) ? 1 : 0);
    else setFloat(out, rel(floatOf(l), floatOf(r)) ? 1.0 : 0.0);
}

void binary(t_expr *x, int64_t op, const t_ex_node &l, const t_ex_node &r, t_ex_node *out) {
    int32_t a = intOf(l), b = intOf(r);
    switch (op) {
    case OP_ADD: arithmetic(l, r, out, wrapAdd, [](double p, double q) { return p + q; }); return;
    case OP_SUB: arithmetic(l, r, out, wrapSub, [](double p, double q) { return p - q; }); return;
    case OP_MUL: arithmetic(l, r, out, wrapMul, [](double p, double q) { return p * q; }); return;
    case OP_DIV: divide(x, l, r, out); return;
    case OP_MOD: remainder(x, l, r, out); return;
    case OP_EQ: comparison(l, r, out, [](double p, double q) { return p == q; }); return;
    case OP_NE: comparison(l, r, out, [](double p, double q) { return p != q; }); return;
    case OP_LT: comparison(l, r, out, [](double p, double q) { return p < q; }); return;
    case OP_LE: comparison(l, r, out, [](double p, double q) { return p <= q; }); return;
    case OP_GT: comparison(l, r, out, [](double p, double q) { return p > q; }); return;
    case OP_GE: comparison(l, r, out, [](double p, double q) { return p >= q; }); return;
    case OP_LAND: setInt(out, a && b ? 1 : 0); return;
    case OP_LOR: setInt(out, a || b ? 1 : 0); return;
    case OP_BAND: setInt(out, a & b); return;
    case OP_BOR: setInt(out, a | b); return;
    case OP_XOR: setInt(out, a ^ b); return;
    case OP_SR: setInt(out, a >> (b & 31)); return;
    case OP_SL: setInt(out, int32_t(uint32_t(a) << (b & 31))); return;
    default: return;
    }
}

// The name of a table step: a table's own, or the symbol its inlet holds;
// null after the error.
t_symbol *tableNameOf(t_expr *x, const t_ex_node *node) {
    if (node->kind == EXKIND_TABLE) return node->v.sym;
    if (node->kind == EXKIND_TABLEVAR) {
        const t_ex_node &var = x->vars[node->v.index];
        if (var.kind == EXKIND_TABLEVAR && var.v.sym) return var.v.sym;
        exprError(x, "no string for inlet %ld", long(node->v.index));
        return nullptr;
    }
    exprError(x, "eval_tbl: bad type %ld", long(node->kind));
    return nullptr;
}

// A table element: -1 gives the table's name, an index wraps around the
// size, a fraction interpolates towards the next element. Indices below 0
// other than the integer -1 read the first element.
[[gnu::noinline]] bool evalTable(t_expr *x, const t_ex_node *node, const t_ex_node &index, t_ex_node *result) {
    t_symbol *name = tableNameOf(x, node);
    if (!name) return false;
    int32_t **elements = nullptr;
    int32_t size = 0;
    if (table_get(name, &elements, &size) != 0) {
        setInt(result, 0);
        exprError(x, "no such table \"%s\"", name->s_name);
        return false;
    }
    if (size <= 0 || !elements || !*elements) {
        setInt(result, 0);
        return true;
    }
    const int32_t *e = *elements;
    if (index.kind == EXKIND_INT) {
        if (index.v.i == -1) {
            result->kind = EXKIND_SYMBOL;
            result->v.sym = name;
            return true;
        }
        setInt(result, e[index.v.i < 0 ? 0 : index.v.i % size]);
        return true;
    }
    if (index.kind == EXKIND_FLOAT) {
        double f = index.v.f < 0.0 || std::isnan(index.v.f) ? 0.0 : index.v.f;
        double whole = std::trunc(f);
        auto i = int32_t(std::fmod(whole, double(size)));
        if (i == size - 1) {
            setInt(result, e[i]);
            return true;
        }
        auto difference = float(int64_t(e[i + 1]) - int64_t(e[i]));
        setInt(result, int32_t(uint32_t(e[i]) + uint32_t(toInt32(double(difference) * (f - whole)))));
        return true;
    }
    exprError(x, "bad argument for table \"%s\"", name->s_name);
    return false;
}

bool evalUnary(int64_t op, t_ex_node &v) {
    if (op == OP_NEG) {
        if (v.kind == EXKIND_FLOAT) v.v.f = -v.v.f;
        else setInt(&v, int32_t(0 - uint32_t(intOf(v))));
    } else if (op == OP_NOT) {
        setInt(&v, ~intOf(v));
    } else {
        setInt(&v, (v.kind == EXKIND_FLOAT ? v.v.f == 0.0 : intOf(v) == 0) ? 1 : 0);
    }
    return true;
}

// Two integers (not symbols) without a zero divisor: the common case, done
// without the general checks.
inline bool fastIntBinary(int64_t op, t_ex_node &l, const t_ex_node &r) {
    if (l.kind != EXKIND_INT || r.kind != EXKIND_INT) return false;
    int32_t a = l.v.i, b = r.v.i;
    switch (op & 0xFFFF) {
    case OP_ADD & 0xFFFF: l.v.i = wrapAdd(a, b); return true;
    case OP_SUB & 0xFFFF: l.v.i = wrapSub(a, b); return true;
    case OP_MUL & 0xFFFF: l.v.i = wrapMul(a, b); return true;
    case OP_DIV & 0xFFFF:
        if (b == 0) return false;
        l.v.i = quotient(a, b);
        return true;
    case OP_MOD & 0xFFFF:
        if (b == 0) return false;
        l.v.i = remainderOf(a, b);
        return true;
    case OP_LT & 0xFFFF: l.v.i = a < b; return true;
    case OP_GT & 0xFFFF: l.v.i = a > b; return true;
    case OP_LE & 0xFFFF: l.v.i = a <= b; return true;
    case OP_GE & 0xFFFF: l.v.i = a >= b; return true;
    case OP_EQ & 0xFFFF: l.v.i = a == b; return true;
    case OP_NE & 0xFFFF: l.v.i = a != b; return true;
    default: return false;
    }
}

[[gnu::noinline]] bool evalBinary(t_expr *x, const t_ex_node *node, t_ex_node &l, const t_ex_node &r) {
    const OpInfo &info = opInfoOf(node->v.op);
    if (!isValue(l.kind)) {
        object_error(&x->ob, "ex_eval(%d): bad left type %ld", info.left, long(l.kind));
        return false;
    }
    if (!isValue(r.kind)) {
        int code = isFloatValue(l) ? info.rightAfterFloat : info.rightAfterInt;
        object_error(&x->ob, "ex_eval(%d): bad right type %ld", code, long(r.kind));
        return false;
    }
    t_ex_node out{};
    binary(x, node->v.op, l, r, &out);
    l = out;
    return true;
}

// Emits the steps of the sub-expression at `node`; the node after it. The
// stack depth the steps reach is tracked in `depth`.
const t_ex_node *compileNode(const t_ex_node *node, std::vector<ExStep> &steps, int &depth, int &most) {
    auto push = [&](ExStepKind kind, const t_ex_node *n, int change) {
        steps.push_back({kind, n, nullptr});
        depth += change;
        if (depth > most) most = depth;
    };
    switch (node->kind) {
    case EXKIND_INT:
    case EXKIND_FLOAT:
    case EXKIND_SYMBOL: push(ExStepKind::Value, node, 1); return node + 1;
    case EXKIND_INTVAR: push(ExStepKind::IntVar, node, 1); return node + 1;
    case EXKIND_FLOATVAR: push(ExStepKind::FloatVar, node, 1); return node + 1;
    case EXKIND_INLETSYMBOL: push(ExStepKind::InletSymbol, node, 1); return node + 1;
    case EXKIND_TABLE:
    case EXKIND_TABLEVAR: {
        push(ExStepKind::TableName, node, 0);
        const t_ex_node *next = compileNode(node + 1, steps, depth, most);
        push(ExStepKind::TableElement, node, 0);
        return next;
    }
    case EXKIND_FUNC: {
        const t_ex_node *next = node + 1;
        int argc = node->v.func->argc;
        if (argc > kExprMostArguments) {
            push(ExStepKind::BadKind, node, 1);
            return next;
        }
        for (int k = 0; k < argc; ++k) next = compileNode(next, steps, depth, most);
        push(ExStepKind::Function, node, 1 - argc);
        return next;
    }
    case EXKIND_OP: {
        const OpInfo &info = opInfoOf(node->v.op);
        if (info.arity == Arity::Unary) {
            const t_ex_node *next = compileNode(node + 1, steps, depth, most);
            push(ExStepKind::Unary, node, 0);
            return next;
        }
        // A group sign the parser kept (a stray ")") stands where a binary
        // operator would: its operands come after it.
        const t_ex_node *right = compileNode(node + 1, steps, depth, most);
        size_t rightStart = steps.size();
        const t_ex_node *next = compileNode(right, steps, depth, most);
        if (info.arity != Arity::Binary) {
            push(ExStepKind::BadOp, node, -1);
            return next;
        }
        // A right operand of one step folds into the operator's step.
        if (steps.size() == rightStart + 1) {
            ExStepKind folded = ExStepKind::Binary;
            switch (steps.back().kind) {
            case ExStepKind::Value: folded = ExStepKind::BinaryValue; break;
            case ExStepKind::IntVar: folded = ExStepKind::BinaryIntVar; break;
            case ExStepKind::FloatVar: folded = ExStepKind::BinaryFloatVar; break;
            default: break;
            }
            if (folded != ExStepKind::Binary) {
                const t_ex_node *operand = steps.back().node;
                steps.back() = {folded, node, operand};
                depth -= 1;
                return next;
            }
        }
        push(ExStepKind::Binary, node, -1);
        return next;
    }
    default: push(ExStepKind::BadKind, node, 1); return node->kind == EXKIND_END ? node : node + 1;
    }
}

// The integer program's operation codes: pushing a constant or a
// variable, the three unary operators, then each binary operator (by its
// number, from "||" to "*") in its three forms.
enum IntCode : uint8_t { INT_CONST, INT_VAR, INT_NEG, INT_NOT, INT_LNOT };
constexpr int kFirstBinaryNumber = OP_LOR & 0xFFFF, kLastBinaryNumber = OP_MUL & 0xFFFF;
static_assert(8 + 3 * (kLastBinaryNumber - kFirstBinaryNumber) + 2 <= 0xFF, "every operation code fits its byte");
constexpr uint8_t intCode(int64_t op, ExIntForm form) {
    return uint8_t(8 + 3 * ((op & 0xFFFF) - kFirstBinaryNumber) + int(form));
}

// The integer program of the compiled steps, or false when some step needs
// more than 32-bit integers: a float or a symbol, a table, a function, or
// an operator without an evaluation. A division by a constant 0 stays with
// the steps, which report it.
bool intProgramOf(const std::vector<ExStep> &steps, std::vector<ExIntStep> &program) {
    for (const ExStep &step : steps) {
        const t_ex_node *node = step.node;
        switch (step.kind) {
        case ExStepKind::Value:
            if (node->kind != EXKIND_INT) return false;
            program.push_back({INT_CONST, node->v.i});
            break;
        case ExStepKind::IntVar: program.push_back({INT_VAR, int32_t(node->v.index)}); break;
        case ExStepKind::Unary:
            program.push_back({uint8_t(node->v.op == OP_NEG ? INT_NEG : node->v.op == OP_NOT ? INT_NOT : INT_LNOT), 0});
            break;
        case ExStepKind::Binary: program.push_back({intCode(node->v.op, ExIntForm::Stack), 0}); break;
        case ExStepKind::BinaryValue:
            if (step.operand->kind != EXKIND_INT) return false;
            if ((node->v.op == OP_DIV || node->v.op == OP_MOD) && step.operand->v.i == 0) return false;
            program.push_back({intCode(node->v.op, ExIntForm::Constant), step.operand->v.i});
            break;
        case ExStepKind::BinaryIntVar:
            program.push_back({intCode(node->v.op, ExIntForm::Variable), int32_t(step.operand->v.index)});
            break;
        default: return false;
        }
    }
    return true;
}

// Runs the integer program; false, with nothing reported, when a divisor
// is 0, so that the steps evaluate the expression again and report it (the
// program has no effects to repeat).
inline bool runIntProgram(const t_expr *x, int32_t &result) {
    int32_t *sp = x->intStack;
#define TESSEL_EX_FORMS(op, expression, divides)                                                                       \
    case intCode(op, ExIntForm::Stack): {                                                                              \
        int32_t b = *--sp, a = sp[-1];                                                                                 \
        if (divides && b == 0) return false;                                                                           \
        sp[-1] = (expression);                                                                                         \
        break;                                                                                                         \
    }                                                                                                                  \
    case intCode(op, ExIntForm::Constant): {                                                                           \
        int32_t b = step->operand, a = sp[-1];                                                                         \
        sp[-1] = (expression);                                                                                         \
        break;                                                                                                         \
    }                                                                                                                  \
    case intCode(op, ExIntForm::Variable): {                                                                           \
        int32_t b = x->vars[step->operand].v.i, a = sp[-1];                                                            \
        if (divides && b == 0) return false;                                                                           \
        sp[-1] = (expression);                                                                                         \
        break;                                                                                                         \
    }
    for (const ExIntStep *step = x->intSteps, *end = x->intSteps + x->intStepCount; step < end; ++step) {
        switch (step->code) {
        case INT_CONST: *sp++ = step->operand; break;
        case INT_VAR: *sp++ = x->vars[step->operand].v.i; break;
        case INT_NEG: sp[-1] = int32_t(0 - uint32_t(sp[-1])); break;
        case INT_NOT: sp[-1] = ~sp[-1]; break;
        case INT_LNOT: sp[-1] = sp[-1] == 0; break;
            TESSEL_EX_FORMS(OP_LOR, a || b, false)
            TESSEL_EX_FORMS(OP_LAND, a && b, false)
            TESSEL_EX_FORMS(OP_BOR, a | b, false)
            TESSEL_EX_FORMS(OP_XOR, a ^ b, false)
            TESSEL_EX_FORMS(OP_BAND, a & b, false)
            TESSEL_EX_FORMS(OP_NE, a != b, false)
            TESSEL_EX_FORMS(OP_EQ, a == b, false)
            TESSEL_EX_FORMS(OP_GE, a >= b, false)
            TESSEL_EX_FORMS(OP_GT, a > b, false)
            TESSEL_EX_FORMS(OP_LE, a <= b, false)
            TESSEL_EX_FORMS(OP_LT, a < b, false)
            TESSEL_EX_FORMS(OP_SR, a >> (b & 31), false)
            TESSEL_EX_FORMS(OP_SL, int32_t(uint32_t(a) << (b & 31)), false)
            TESSEL_EX_FORMS(OP_SUB, wrapSub(a, b), false)
            TESSEL_EX_FORMS(OP_ADD, wrapAdd(a, b), false)
            TESSEL_EX_FORMS(OP_MOD, remainderOf(a, b), true)
            TESSEL_EX_FORMS(OP_DIV, quotient(a, b), true)
            TESSEL_EX_FORMS(OP_MUL, wrapMul(a, b), false)
        default: return false;
        }
    }
#undef TESSEL_EX_FORMS
    result = x->intStack[0];
    return true;
}

} // namespace

int32_t toInt32(double f) {
    if (std::isnan(f) || f >= 2147483648.0 || f <= -2147483649.0) return INT32_MIN;
    return int32_t(f);
}

int32_t intOf(const t_ex_node &n) {
    switch (n.kind) {
    case EXKIND_FLOAT: return toInt32(n.v.f);
    case EXKIND_SYMBOL: return int32_t(uint32_t(reinterpret_cast<uintptr_t>(n.v.sym)));
    default: return n.v.i;
    }
}

double floatOf(const t_ex_node &n) { return n.kind == EXKIND_FLOAT ? n.v.f : double(intOf(n)); }

void exprError(t_expr *x, const char *fmt, ...) {
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    object_error(&x->ob, "%s", text);
}

bool exprCompile(t_expr *x) {
    exprForgetProgram(x);
    if (!x->parsed) return false;
    std::vector<ExStep> steps;
    int depth = 0, most = 1;
    compileNode(x->parsed, steps, depth, most);
    // The steps, then the stack, in one block.
    size_t stepBytes = sizeof(ExStep) * steps.size();
    stepBytes = (stepBytes + alignof(t_ex_node) - 1) / alignof(t_ex_node) * alignof(t_ex_node);
    char *block = sysmem_newptrclear(stepBytes + sizeof(t_ex_node) * size_t(most));
    if (!block) return false;
    std::memcpy(block, steps.data(), sizeof(ExStep) * steps.size());
    x->steps = reinterpret_cast<ExStep *>(block);
    x->stepCount = int32_t(steps.size());
    x->stack = reinterpret_cast<t_ex_node *>(block + stepBytes);
    x->varCount = 0;
    for (int i = 0; i < kExprInlets; ++i)
        if (x->vars[i].kind != EXKIND_END) x->varCount = i + 1;
    std::vector<ExIntStep> program;
    if (!steps.empty() && intProgramOf(steps, program)) {
        size_t programBytes = sizeof(ExIntStep) * program.size();
        programBytes = (programBytes + alignof(int32_t) - 1) / alignof(int32_t) * alignof(int32_t);
        // Without room the steps alone evaluate.
        if (char *ints = sysmem_newptrclear(programBytes + sizeof(int32_t) * size_t(most))) {
            std::memcpy(ints, program.data(), sizeof(ExIntStep) * program.size());
            x->intSteps = reinterpret_cast<ExIntStep *>(ints);
            x->intStepCount = int32_t(program.size());
            x->intStack = reinterpret_cast<int32_t *>(ints + programBytes);
        }
    }
    return true;
}

void exprForgetProgram(t_expr *x) {
    sysmem_freeptr(x->steps);
    x->steps = nullptr;
    x->stack = nullptr;
    x->stepCount = 0;
    sysmem_freeptr(x->intSteps);
    x->intSteps = nullptr;
    x->intStack = nullptr;
    x->intStepCount = 0;
}

bool ex_eval(t_expr *x, t_ex_node *result) {
    if (!x->steps) return false;
    int32_t whole;
    if (x->intSteps && runIntProgram(x, whole)) {
        setInt(result, whole);
        return true;
    }
    t_ex_node *sp = x->stack;
    for (const ExStep *step = x->steps, *end = x->steps + x->stepCount; step < end; ++step) {
        const t_ex_node *node = step->node;
        switch (step->kind) {
        case ExStepKind::Value: *sp++ = *node; break;
        case ExStepKind::IntVar: setInt(sp++, x->vars[node->v.index].v.i); break;
        case ExStepKind::FloatVar: setFloat(sp++, x->vars[node->v.index].v.f); break;
        case ExStepKind::InletSymbol:
            sp->kind = EXKIND_SYMBOL;
            sp->v.sym = x->vars[node->v.index].v.sym;
            ++sp;
            break;
        case ExStepKind::TableName:
            if (!tableNameOf(x, node)) return false;
            break;
        case ExStepKind::TableElement: {
            t_ex_node index = sp[-1];
            if (!evalTable(x, node, index, &sp[-1])) return false;
            break;
        }
        case ExStepKind::Function: {
            const ExFunc *f = node->v.func;
            t_ex_node out{};
            sp -= f->argc;
            f->fn(x, f->argc, sp, &out);
            *sp++ = out;
            break;
        }
        case ExStepKind::Unary: evalUnary(node->v.op, sp[-1]); break;
        case ExStepKind::Binary: {
            t_ex_node &r = *--sp;
            if (!fastIntBinary(node->v.op, sp[-1], r) && !evalBinary(x, node, sp[-1], r)) return false;
            break;
        }
        case ExStepKind::BinaryValue:
            if (!fastIntBinary(node->v.op, sp[-1], *step->operand) && !evalBinary(x, node, sp[-1], *step->operand))
                return false;
            break;
        case ExStepKind::BinaryIntVar: {
            t_ex_node r;
            setInt(&r, x->vars[step->operand->v.index].v.i);
            if (!fastIntBinary(node->v.op, sp[-1], r) && !evalBinary(x, node, sp[-1], r)) return false;
            break;
        }
        case ExStepKind::BinaryFloatVar: {
            t_ex_node r;
            setFloat(&r, x->vars[step->operand->v.index].v.f);
            if (!evalBinary(x, node, sp[-1], r)) return false;
            break;
        }
        case ExStepKind::BadOp:
            object_error(&x->ob, "ex_print: bad op 0x%p", reinterpret_cast<void *>(intptr_t(node->v.op)));
            return false;
        case ExStepKind::BadKind:
            if (node->kind == EXKIND_FUNC) exprError(x, "eval_func: asking too many arguments");
            else object_error(&x->ob, "ex_eval: unexpected type %d", int(node->kind));
            return false;
        }
    }
    *result = x->stack[0];
    return true;
}

} // namespace tessel::builtins::expr
