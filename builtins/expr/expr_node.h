// Inside view of expressions: the node of a token vector or of the parsed
// vector (prefix order), the operator codes, the function table entry and
// the expression object itself. The kinds and codes show in console
// messages, so their numbers are fixed.
#pragma once

#include <cstdint>

#include "tessel/builtins/expr.h"
#include "tessel/kernel/types.h"

namespace tessel::builtins::expr {

enum ExKind : uint32_t {
    EXKIND_END = 0,
    EXKIND_INT = 1,
    EXKIND_FLOAT = 2,
    EXKIND_OP = 3,
    EXKIND_NAME = 4,
    EXKIND_TABLE = 5,
    EXKIND_FUNC = 6,
    EXKIND_SYMBOL = 7,
    EXKIND_INLETSYMBOL = 8,
    EXKIND_PAREN = 9,
    EXKIND_BRACKET = 16,
    EXKIND_INTVAR = 17,
    EXKIND_FLOATVAR = 18,
    EXKIND_TABLEVAR = 19,
    EXKIND_SIGNALVAR = 20
};

// An operator code: its priority times 65,536 plus its number; a larger
// priority binds tighter.
enum ExOp : int64_t {
    OP_SEMI = 0x10001,
    OP_COMMA = 0x20002,
    OP_LOR = 0x30003,
    OP_LAND = 0x40004,
    OP_BOR = 0x50005,
    OP_XOR = 0x60006,
    OP_BAND = 0x70007,
    OP_NE = 0x80008,
    OP_EQ = 0x80009,
    OP_GE = 0x9000A,
    OP_GT = 0x9000B,
    OP_LE = 0x9000C,
    OP_LT = 0x9000D,
    OP_SR = 0xA000E,
    OP_SL = 0xA000F,
    OP_SUB = 0xB0010,
    OP_ADD = 0xB0011,
    OP_MOD = 0xC0012,
    OP_DIV = 0xC0013,
    OP_MUL = 0xC0014,
    OP_NEG = 0xD0015,
    OP_NOT = 0xD0016,
    OP_LNOT = 0xD0017,
    OP_RB = 0xE0018,
    OP_LB = 0xE0019,
    OP_RP = 0xE001A,
    OP_LP = 0xE001B
};

inline int64_t priorityOf(int64_t op) { return op >> 16; }

struct ExFunc;

struct t_ex_node {
    union {
        int32_t i;
        double f;
        t_symbol *sym;
        const ExFunc *func;
        int64_t index; // an inlet, from 0
        int64_t op;
        char *name;         // a name of the token vector, a kernel block
        t_ex_node *closing; // the node that closes a group
    } v;
    uint32_t kind;
};

// A function of expressions: it gets its evaluated arguments (kinds 1, 2
// or 7) and writes its result.
using ExFunction = void (*)(t_expr *x, int argc, const t_ex_node *argv, t_ex_node *result);
struct ExFunc {
    const char *name;
    ExFunction fn;
    int argc;
};

// The function table, ended by an entry without a name; found by name
// (case matters), or null.
const ExFunc *findFunction(const char *name);

constexpr int kExprInlets = 9;
constexpr int kExprMostArguments = 10;

// The parsed vector compiled for evaluation: the same nodes in postfix
// order (operands before their operator, left before right), each a step
// over a stack of values.
// A binary operator whose right operand is a constant or a variable takes
// it with itself (one step for the two).
enum class ExStepKind : uint8_t { Value, IntVar, FloatVar, InletSymbol, TableName, TableElement, Function, Unary,
                                  Binary, BinaryValue, BinaryIntVar, BinaryFloatVar, BadOp, BadKind };
struct ExStep {
    ExStepKind kind;
    const t_ex_node *node;    // in the parsed vector
    const t_ex_node *operand; // the right operand a binary step takes with itself
};

// An expression of integer constants and integer variables alone, with
// operators that give integers, also runs as a program over 32-bit
// integers: each step one operation code and its operand (a constant, or a
// variable's index). The code of a binary operator says where its right
// operand comes from.
enum class ExIntForm : uint8_t { Stack, Constant, Variable };
struct ExIntStep {
    uint8_t code; // see intCode in the evaluator
    int32_t operand;
};

} // namespace tessel::builtins::expr

struct _expr {
    t_object ob;
    void *obex;
    t_outlet *outlet; // none for an object made by expr_new
    tessel::builtins::expr::t_ex_node *parsed;
    tessel::builtins::expr::t_ex_node vars[tessel::builtins::expr::kExprInlets];
    tessel::builtins::expr::t_ex_node result;
    // The compiled steps and the value stack they run on, one block made
    // with the parsed vector, so evaluation allocates nothing.
    tessel::builtins::expr::ExStep *steps;
    int32_t stepCount;
    tessel::builtins::expr::t_ex_node *stack;
    int32_t varCount; // 1 + the index of the last variable an inlet has
    // The integer program, when the expression has one (else null), and
    // its stack, one block.
    tessel::builtins::expr::ExIntStep *intSteps;
    int32_t intStepCount;
    int32_t *intStack;
};

namespace tessel::builtins::expr {

// The expression text of the atoms (at most 255 characters; cut with
// "expr: args truncated"). `text` holds 256 bytes.
void argstostr(t_atom_long argc, const t_atom *argv, char *text);
// Parses the text into x->parsed, filling the kinds of x's variables: 0,
// or 1 after the error was reported (nothing kept).
int exprParse(t_expr *x, const char *text);
// Posts the nodes up to the end node (or `count` of them), then an empty line.
void ex_print(const t_ex_node *nodes, long count = -1);
// Compiles x->parsed into x->steps and x->stack (one block, freed with
// exprForgetProgram); false when there is no room.
bool exprCompile(t_expr *x);
void exprForgetProgram(t_expr *x);
// Evaluates the whole expression into `result`; false after an error was
// reported (the result may be half written then).
bool ex_eval(t_expr *x, t_ex_node *result);

// Reports an error of the expression object, formatted into 255 characters
// and posted as it is.
void exprError(t_expr *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// A double truncated toward zero to 32 bits; out of range and NaN give the
// lowest 32-bit value, as the processor's conversion does.
int32_t toInt32(double f);
// The 32-bit integer a node stands for: an integer, a truncated double, a
// symbol's identity reduced to 32 bits.
int32_t intOf(const t_ex_node &n);
double floatOf(const t_ex_node &n);

} // namespace tessel::builtins::expr
