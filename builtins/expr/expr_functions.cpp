// The functions of expressions: mathematics, conversion, random numbers,
// the functions over named tables, and a checksum that an object bound to
// "__sxformat__" computes when code outside the runtime provides one. A
// function never ends an evaluation: a bad argument is reported and gives
// 0, and the floating-point rules hold for the rest.
#include <cmath>
#include <cstring>

#include "builtins/expr/expr_node.h"
#include "tessel/builtins/table.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/random.h"

namespace tessel::builtins::expr {

namespace {

void resultInt(t_ex_node *r, int32_t i) {
    r->kind = EXKIND_INT;
    r->v.i = i;
}
void resultFloat(t_ex_node *r, double f) {
    r->kind = EXKIND_FLOAT;
    r->v.f = f;
}

void fnMin(t_expr *, int, const t_ex_node *a, t_ex_node *r) { *r = floatOf(a[0]) < floatOf(a[1]) ? a[0] : a[1]; }
void fnMax(t_expr *, int, const t_ex_node *a, t_ex_node *r) { *r = floatOf(a[0]) > floatOf(a[1]) ? a[0] : a[1]; }
void fnInt(t_expr *, int, const t_ex_node *a, t_ex_node *r) { resultInt(r, intOf(a[0])); }
void fnFloat(t_expr *, int, const t_ex_node *a, t_ex_node *r) { resultFloat(r, floatOf(a[0])); }

void fnPow(t_expr *, int, const t_ex_node *a, t_ex_node *r) {
    double p = std::pow(floatOf(a[0]), floatOf(a[1]));
    if (a[0].kind != EXKIND_FLOAT && a[1].kind != EXKIND_FLOAT) resultInt(r, toInt32(p));
    else resultFloat(r, p);
}

template <double (*F)(double)> void fnMath(t_expr *, int, const t_ex_node *a, t_ex_node *r) {
    resultFloat(r, F(floatOf(a[0])));
}
double mathSqrt(double v) { return std::sqrt(v); }
double mathExp(double v) { return std::exp(v); }
double mathLog10(double v) { return std::log10(v); }
double mathLog(double v) { return std::log(v); }
double mathSin(double v) { return std::sin(v); }
double mathCos(double v) { return std::cos(v); }
double mathTan(double v) { return std::tan(v); }
double mathAsin(double v) { return std::asin(v); }
double mathAcos(double v) { return std::acos(v); }
double mathAtan(double v) { return std::atan(v); }
double mathSinh(double v) { return std::sinh(v); }
double mathCosh(double v) { return std::cosh(v); }
double mathTanh(double v) { return std::tanh(v); }

void fnAtan2(t_expr *, int, const t_ex_node *a, t_ex_node *r) { resultFloat(r, std::atan2(floatOf(a[0]), floatOf(a[1]))); }

// A float keeps -0.0 and NaN as they are.
void fnAbs(t_expr *, int, const t_ex_node *a, t_ex_node *r) {
    if (a[0].kind == EXKIND_FLOAT) resultFloat(r, a[0].v.f < 0.0 ? -a[0].v.f : a[0].v.f);
    else {
        int32_t i = intOf(a[0]);
        resultInt(r, i < 0 ? int32_t(0 - uint32_t(i)) : i);
    }
}

// 0 for 0 and for a negative number; the product wraps in 32 bits. From
// 34 on it holds 2^32 as a factor, so it wraps to 0 and stays there: the
// loop stops then, instead of running up to two thousand million times.
void fnFact(t_expr *, int, const t_ex_node *a, t_ex_node *r) {
    int32_t n = intOf(a[0]);
    uint32_t product = n > 0 ? 1 : 0;
    for (int32_t k = 2; k <= n && product != 0; ++k) product *= uint32_t(k);
    resultInt(r, int32_t(product));
}

// Both limits in 16 bits; 15 bits of the shared generator scale the width.
void fnRandom(t_expr *, int, const t_ex_node *a, t_ex_node *r) {
    int32_t low = int16_t(uint16_t(uint32_t(intOf(a[0])))), high = int16_t(uint16_t(uint32_t(intOf(a[1]))));
    int32_t draw = int32_t(rerand() & 0x7FFF);
    resultInt(r, low + (((high - low) * draw) >> 15));
}

void fnBitfill(t_expr *, int, const t_ex_node *a, t_ex_node *r) { resultInt(r, (intOf(a[0]) & 1) ? 127 : 0); }

void fnChecksum(t_expr *x, int, const t_ex_node *a, t_ex_node *r) {
    auto *hook = static_cast<t_object *>(gensym("__sxformat__")->s_thing);
    if (!hook) {
        exprError(x, "checksum: no current object");
        resultInt(r, 0);
        return;
    }
    unsigned char sum = 0;
    auto fn = reinterpret_cast<void *(*)(t_object *, t_atom_long, t_atom_long, t_atom_long, unsigned char *)>(
        getfn(hook, gensym("checksum")));
    fn(hook, intOf(a[0]), intOf(a[1]), intOf(a[2]), &sum);
    resultInt(r, sum);
}

// The elements of the table named by the first argument, or null (after
// "<function>: need a table name" when it is no symbol).
struct Table {
    const int32_t *e = nullptr;
    int32_t size = 0;
    int32_t **handle = nullptr;
    t_symbol *name = nullptr;
};

bool tableArgument(t_expr *x, const char *function, const t_ex_node &arg, Table &t) {
    if (arg.kind != EXKIND_SYMBOL || !arg.v.sym) {
        exprError(x, "%s: need a table name", function);
        return false;
    }
    t.name = arg.v.sym;
    if (table_get(arg.v.sym, &t.handle, &t.size) == 0 && t.handle && *t.handle) t.e = *t.handle;
    else t.size = 0;
    return true;
}

int32_t sumOf(const Table &t, int32_t from, int32_t to) {
    uint32_t sum = 0;
    for (int32_t i = from; i < to; ++i) sum += uint32_t(t.e[i]);
    return int32_t(sum);
}

// The bounds of "Sum": from raised to 0, to lowered to the size (also for -1).
int32_t boundedSum(const Table &t, int32_t from, int32_t to) {
    if (!t.e) return 0;
    if (from < 0) from = 0;
    if (to > t.size || to == -1) to = t.size;
    return from < to ? sumOf(t, from, to) : 0;
}

bool intArguments(t_expr *x, const char *message, const t_ex_node *a, int first, int count) {
    for (int k = first; k < first + count; ++k) {
        if (a[k].kind == EXKIND_INT) continue;
        exprError(x, "%s", message);
        return false;
    }
    return true;
}

void fnSize(t_expr *x, int, const t_ex_node *a, t_ex_node *r) {
    Table t;
    resultInt(r, tableArgument(x, "size", a[0], t) ? t.size : 0);
}

void fnSum(t_expr *x, int, const t_ex_node *a, t_ex_node *r) {
    Table t;
    resultInt(r, tableArgument(x, "sum", a[0], t) && t.e ? sumOf(t, 0, t.size) : 0);
}

void fnBoundedSum(t_expr *x, int, const t_ex_node *a, t_ex_node *r) {
    Table t;
    resultInt(r, 0);
    if (!tableArgument(x, "Sum", a[0], t) || !intArguments(x, "Sum: boundries have to be int values", a, 1, 2))
        return;
    resultInt(r, boundedSum(t, a[1].v.i, a[2].v.i));
}

void fnAvg(t_expr *x, int, const t_ex_node *a, t_ex_node *r) {
    Table t;
    resultInt(r, tableArgument(x, "avg", a[0], t) && t.e && t.size > 0 ? sumOf(t, 0, t.size) / t.size : 0);
}

// The width is taken before the bounds are adjusted.
void fnBoundedAvg(t_expr *x, int, const t_ex_node *a, t_ex_node *r) {
    Table t;
    resultInt(r, 0);
    if (!tableArgument(x, "Avg", a[0], t) || !intArguments(x, "Avg: boundries have to be int values", a, 1, 2))
        return;
    int64_t width = int64_t(a[2].v.i) - int64_t(a[1].v.i);
    if (width < 1) return;
    resultInt(r, int32_t(int64_t(boundedSum(t, a[1].v.i, a[2].v.i)) / width));
}

void fnStore(t_expr *x, int, const t_ex_node *a, t_ex_node *r) {
    Table t;
    resultInt(r, 0);
    if (!tableArgument(x, "store", a[0], t) || !intArguments(x, "store: arguments have to be integer", a, 1, 2))
        return;
    int32_t value = a[2].v.i;
    resultInt(r, value);
    if (!t.e || t.size <= 0) return;
    int32_t i = a[1].v.i < 0 ? 0 : a[1].v.i % t.size;
    (*t.handle)[i] = value;
    table_dirty(t.name);
}

const ExFunc kFunctions[] = {
    {"min", fnMin, 2},
    {"max", fnMax, 2},
    {"int", fnInt, 1},
    {"float", fnFloat, 1},
    {"pow", fnPow, 2},
    {"sqrt", fnMath<mathSqrt>, 1},
    {"exp", fnMath<mathExp>, 1},
    {"log10", fnMath<mathLog10>, 1},
    {"ln", fnMath<mathLog>, 1},
    {"log", fnMath<mathLog>, 1},
    {"sin", fnMath<mathSin>, 1},
    {"cos", fnMath<mathCos>, 1},
    {"tan", fnMath<mathTan>, 1},
    {"asin", fnMath<mathAsin>, 1},
    {"acos", fnMath<mathAcos>, 1},
    {"atan", fnMath<mathAtan>, 1},
    {"atan2", fnAtan2, 2},
    {"sinh", fnMath<mathSinh>, 1},
    {"cosh", fnMath<mathCosh>, 1},
    {"tanh", fnMath<mathTanh>, 1},
    {"fact", fnFact, 1},
    {"random", fnRandom, 2},
    {"abs", fnAbs, 1},
    {"size", fnSize, 1},
    {"sum", fnSum, 1},
    {"Sum", fnBoundedSum, 3},
    {"avg", fnAvg, 1},
    {"Avg", fnBoundedAvg, 3},
    {"store", fnStore, 3},
    {"checksum", fnChecksum, 3},
    {"bitfill", fnBitfill, 1},
    {nullptr, nullptr, 0},
};

} // namespace

const ExFunc *findFunction(const char *name) {
    for (const ExFunc *f = kFunctions; f->name; ++f)
        if (std::strcmp(f->name, name) == 0) return f;
    return nullptr;
}

} // namespace tessel::builtins::expr
