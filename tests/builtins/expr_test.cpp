// The expression language through the exported interface: the exact
// results of its integer, float and symbol rules, its parse errors, the
// functions and the tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "support/atom_makers.h"
#include "builtins_support.h"
#include "support/console_capture.h"
#include "tessel/builtins/expr.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using tessel::test::ConsoleCapture;

using namespace tessel::test;

namespace {

// An expression made from one text, exactly as written.
struct Expression {
    // The text goes in as one symbol atom, so nothing is split at spaces or commas before expr_new
    // parses it. expr_new also fills types, one entry for each of the nine possible inlets. A text
    // that doesn't parse leaves e null, which eval and the destructor both allow for.
    explicit Expression(const char *text) {
        t_atom whole;
        atom_setsym(&whole, gensym(text));
        e = expr_new(1, &whole, types);
    }
    ~Expression() {
        if (e) object_free(e);
    }
    // The result's text ("7", "3.5", "sym:t"), or "fail".
    std::string eval(std::vector<t_atom> args = {}) {
        t_atom r;
        // There may be fewer arguments than variables; the count tells expr_eval how many atoms it
        // can read.
        if (!e || !expr_eval(e, t_atom_long(args.size()), args.data(), &r)) return "fail";
        if (r.a_type == ATOMTYPE_LONG) return std::to_string(r.a_w.w_long);
        if (r.a_type == ATOMTYPE_SYM) return std::string("sym:") + r.a_w.w_sym->s_name;
        if (r.a_type == ATOMTYPE_FLOAT) {
            char text[64];
            // Seventeen significant digits tell any two doubles apart, so a result that is off by
            // one rounding step fails the comparison.
            std::snprintf(text, sizeof text, "%.17g", r.a_w.w_float);
            std::string s = text;
            // A whole float prints without a point and would look like an integer, so 3 becomes
            // 3.0. The letters e, i and n leave exponents, inf and nan as they are.
            if (s.find_first_of(".ein") == std::string::npos) s += ".0";
            return s;
        }
        return "?";
    }
    t_expr *e = nullptr;
    t_atom types[9] = {};
};


// One row holds the text, the atoms for the variables from $1 on, and the printed result. The type
// is part of the check, since eval prints an integer as 3 and a float as 3.0.
struct Result {
    const char *text;
    std::vector<t_atom> args;
    const char *expected;
};

class ExpressionResults : public ::testing::TestWithParam<Result> {};

// Mixed operands follow rules that differ by operator. A comparison with a float on the right
// answers in float, so 3 < 2.5 is 0.0 while 3 < 4 is 1. The && operator truncates first, so 0.5 &&
// 1 is 0, but ! tests the float itself, so !0.5 is 0 too. The % operator truncates as well: 5 %
// 0.5 divides by 0 and gives 0.
TEST_P(ExpressionResults, FollowTheIntegerFloatAndSymbolRules) {
    const Result &c = GetParam();
    ConsoleCapture console;
    Expression x(c.text);
    ASSERT_NE(x.e, nullptr) << c.text;
    EXPECT_EQ(x.eval(c.args), c.expected) << c.text;
}

const Result kResults[] = {
    {"7 / 2", {}, "3"},
    {"-7 / 2", {}, "-3"},
    {"7 % -2", {}, "1"},
    {"-7 % 2", {}, "-1"},
    {"7 / 2.", {}, "3.5"},
    {"7. % 2", {}, "1"},
    {"1 << 33", {}, "2"},
    {"-8 >> 1", {}, "-4"},
    {"2147483647 + 1", {}, "-2147483648"},
    {"3 < 2.5", {}, "0.0"},
    {"3 < 4", {}, "1"},
    {"0.5 && 1", {}, "0"},
    {"!0.5", {}, "0"},
    {"!0.", {}, "1"},
    {"0.1", {}, "0.10000000149011612"},
    {"1.25", {}, "1.2500000037252903"},
    {"0.5", {}, "0.5"},
    {"0x1F", {}, "31"},
    {"$i1 - $i2 - $i3", {L(10), L(3), L(2)}, "5"},
    {"2 * -3", {}, "-6"},
    {"-2 * 3", {}, "-6"},
    {"[1 + 2] * 3", {}, "9"},
    {"$i1 / 0", {L(7)}, "7"},
    {"$f1 / 0", {F(2.5)}, "2.5"},
    {"5 % 0.5", {}, "0"},
    {"$i1 * 2 + $i2", {L(4), L(1)}, "9"},
    {"$f1 * 2", {F(1.5)}, "3.0"},
    {"$i1 + $f2", {L(2), F(3)}, "5.0"},
    {"-2147483648 / -1", {}, "-2147483648"},
    {"-2147483648 % -1", {}, "0"},
    {"~5 ^ 3 | 8 & 12", {}, "-7"},
    {"1 == 1.0", {}, "1.0"},
    {"min(2, 2.)", {}, "2.0"},
    {"min(2., 2)", {}, "2"},
    {"max(3, 2.5)", {}, "3"},
    {"pow(2, 10)", {}, "1024"},
    {"pow(2, 0.5)", {}, "1.4142135623730951"},
    {"pow(2, -1)", {}, "0"},
    {"pow(2, 40)", {}, "-2147483648"},
    {"fact(5)", {}, "120"},
    {"fact(0)", {}, "0"},
    {"fact(-3)", {}, "0"},
    {"fact(13)", {}, "1932053504"},
    {"int(-2.7)", {}, "-2"},
    {"float(3)", {}, "3.0"},
    {"abs(-0.)", {}, "-0.0"},
    {"abs(-4)", {}, "4"},
    {"bitfill(3)", {}, "127"},
    {"bitfill(2)", {}, "0"},
    {"random(5, 5)", {}, "5"},
    {"sqrt(16) + ln(1) + log(1) + log10(100)", {}, "6.0"},
    {"atan2(0, -1)", {}, "3.1415926535897931"},
    {"$i1 / $i2", {L(9)}, "9"},
};

INSTANTIATE_TEST_SUITE_P(Table, ExpressionResults, ::testing::ValuesIn(kResults));

// The message is a piece of text that the console output has to mention, not necessarily a whole
// line.
struct ParseError {
    const char *text;
    const char *message;
};

class ExpressionErrors : public ::testing::TestWithParam<ParseError> {};

TEST_P(ExpressionErrors, AreReportedAndMakeNoObject) {
    const ParseError &c = GetParam();
    // The capture has to exist before the expression does, since the errors are posted while
    // expr_new parses.
    ConsoleCapture console;
    Expression x(c.text);
    EXPECT_EQ(x.e, nullptr) << c.text;
    EXPECT_TRUE(console.mentions(c.message)) << c.text << " should report " << c.message;
}

// Inlet numbers run from 1 to 9, which makes $i0 and $f10 errors, and one inlet can't be both
// integer and float, as in $i1 + $f1. A minus sign can't be followed by another, so - -3 fails
// although 2 * -3 is accepted. There is no exponent notation, so 2e3 is a syntax error. $s1 + 1
// fails because a table needs an index in brackets.
const ParseError kErrors[] = {
    {"0x1.5", "expr: syntax error"},
    {"1.5.3", "expr: syntax error"},
    {"2e3", "expr: syntax error"},
    {"5g", "bad string \"g\""},
    {"- -3", "missing operand"},
    {"!-3", "missing operand"},
    {"+3", "not a uniary operator"},
    {"()", "empty \"()\""},
    {"$i0", "inlet out of range: 0"},
    {"$f10", "inlet out of range: 10"},
    {"$i1 + $f1", "inlets can only have one type"},
    {"max(1)", "function \"max\" needs 2 arguments"},
    {"sin()", "missing argument"},
    {"nosuchfunction(1)", "function nosuchfunction not found"},
    {"1 , 2", "illegal comma"},
    {"size(t)", "bad string \"t\""},
    {"3 4", "missing operation"},
    {"(1 + 2", "open parenthesis not matched"},
    {"[1 + 2)", "parenthesis or brackets not matched"},
    {"1 = 2", " ="},
    {"1 ; 2", "expr: ';' not implemented"},
    {"\"\"", "empty symbol"},
    {"$x1", "syntax error $x1"},
    {"", "bad expression "},
    {"\"foo\" + 1", "symbols allowed for functions only"},
    {"$s1 + 1", "tables need left bracket"},
};

INSTANTIATE_TEST_SUITE_P(Table, ExpressionErrors, ::testing::ValuesIn(kErrors));

TEST(ExpressionInterface, ReportsTheTypesOfTheInletsAndEvaluatesWithThem) {
    Expression x("$f1 * 2");
    ASSERT_NE(x.e, nullptr);
    EXPECT_EQ(x.types[0].a_type, ATOMTYPE_FLOAT);
    // Inlets that the expression doesn't use are marked ATOMTYPE_NOTHING, so a caller can tell
    // them from the used ones.
    for (int i = 1; i < 9; ++i) EXPECT_EQ(x.types[i].a_type, ATOMTYPE_NOTHING) << i;
    t_atom arg = F(1.5), result;
    EXPECT_EQ(expr_eval(x.e, 1, &arg, &result), 1);
    EXPECT_EQ(result.a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(result.a_w.w_float, 3.0);
    // This one is parsed but not evaluated, so no table has to exist for $s3[0] to give the third
    // inlet the symbol type.
    Expression mixed("$i1 + $f2 + $s3[0] * 0");
    EXPECT_EQ(mixed.types[0].a_type, ATOMTYPE_LONG);
    EXPECT_EQ(mixed.types[1].a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(mixed.types[2].a_type, ATOMTYPE_SYM);
}

TEST(ExpressionInterface, MissingArgumentsReadZeroOfTheirKindAndLaterOnesStillArrive) {
    Expression x("$f1 + $f2");
    ASSERT_NE(x.e, nullptr);
    EXPECT_EQ(x.eval({F(1.5)}), "1.5") << "the second variable reads 0.0, not integer bits";
    EXPECT_EQ(x.eval({F(1.5), F(2.25)}), "3.75") << "its kind stayed float, so a float reaches it";
    // Variables keep their values between evaluations of one object. The integer 4 doesn't match
    // $f1, which keeps the 1.5 of the call before, and 1.5 + 1 is 2.5.
    EXPECT_EQ(x.eval({L(4), F(1)}), "2.5") << "an atom of another kind leaves the variable as it was";
}

TEST(ExpressionInterface, TheBoxAtomsBecomeTheText) {
    t_atom atoms[3];
    // The atoms are joined into text before parsing, and 1e10 is written out in full. Less twice
    // 4294967296 it is 1410065408, and adding 1 gives the expected sum.
    atom_setfloat(atoms, 1e10);
    atom_setsym(atoms + 1, gensym("+"));
    atom_setlong(atoms + 2, 1);
    t_atom types[9];
    t_expr *e = expr_new(3, atoms, types);
    ASSERT_NE(e, nullptr);
    t_atom r;
    ASSERT_EQ(expr_eval(e, 0, nullptr, &r), 1);
    EXPECT_EQ(r.a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(r.a_w.w_float, 1410065409.0) << "10000000000.000000: the integer part wraps in 32 bits";
    object_free(e);
    ConsoleCapture console;
    t_atom dollar[3];
    atom_setlong(dollar, 1);
    atom_setsym(dollar + 1, gensym("+"));
    dollar[2].a_type = ATOMTYPE_DOLLAR;
    dollar[2].a_w.w_long = 1;
    EXPECT_EQ(expr_new(3, dollar, types), nullptr);
    EXPECT_TRUE(console.mentions("syntax error $")) << "an unreplaced argument is written as $";
}

TEST(ExpressionInterface, AnObjectOfAnotherClassIsRefused) {
    ConsoleCapture console;
    t_atom r;
    EXPECT_EQ(expr_eval(nullptr, 0, nullptr, &r), 0);
    EXPECT_TRUE(console.contains("invalid object for expr_eval"));
}

// For / the type of the dividend decides: 7 / 0. is reported although its divisor is a float, and
// 7. / 0 is not. The % operator works on integers, so in 7. % 0.5 the divisor becomes 0 and is
// reported.
TEST(ExpressionEvaluation, ReportsDivisionByZeroOnlyForIntegers) {
    struct Case {
        const char *text;
        bool reported;
    } const cases[] = {{"7 / 0", true}, {"7 / 0.", true}, {"7. / 0", false}, {"7. / 0.", false},
                       {"7 % 0", true}, {"7. % 0.5", true}};
    for (const Case &c : cases) {
        ConsoleCapture console;
        Expression x(c.text);
        ASSERT_NE(x.e, nullptr) << c.text;
        // A reported division still yields a value, so the evaluation as a whole succeeds.
        EXPECT_NE(x.eval(), "fail");
        EXPECT_EQ(console.contains("divide by zero detected"), c.reported) << c.text;
    }
}

// Arguments are cut to 32 bits: 0x100000005 arrives as 5, so $i1 + 1 is 6. 0x40000000 * 2 wraps to
// -2147483648, and adding 1 gives -2147483647. INT32_MIN divided by -1 has no 32-bit positive
// counterpart and stays as it is. In 5 ^ 3 & 6 | 8, 3 & 6 is 2, 5 ^ 2 is 7 and 7 | 8 is 15. A
// right shift keeps the sign, so -5 >> 1 is -3.
TEST(ExpressionEvaluation, IntegerVariablesFollowTheIntegerRulesEveryTime) {
    struct Case {
        const char *text;
        std::vector<t_atom> args;
        const char *expected;
        bool reported; // "divide by zero detected"
    } const cases[] = {
        {"$i1 / $i2", {L(7), L(2)}, "3", false},          {"$i1 / $i2", {L(7), L(0)}, "7", true},
        {"$i1 % $i2", {L(-7), L(0)}, "0", true},          {"$i1 % $i2", {L(-7), L(2)}, "-1", false},
        {"$i1 / $i2", {L(INT32_MIN), L(-1)}, "-2147483648", false},
        {"($i1 + 1) * ($i2 - 1)", {L(2), L(5)}, "12", false}, {"$i1 << $i2", {L(1), L(33)}, "2", false},
        {"$i1 >> 1", {L(-5)}, "-3", false},               {"!$i1 + ~$i2 + -$i3", {L(0), L(0), L(4)}, "-4", false},
        {"$i1 && $i2 || $i3", {L(2), L(0), L(0)}, "0", false}, {"$i1 > 5 == ($i2 <= 3)", {L(7), L(3)}, "1", false},
        {"$i1 * 2 + $i2", {L(0x40000000), L(1)}, "-2147483647", false},
        {"$i1 ^ $i2 & 6 | 8", {L(5), L(3)}, "15", false},  {"$i1 + 1", {L(0x100000005)}, "6", false},
    };
    for (const Case &c : cases) {
        ConsoleCapture console;
        Expression x(c.text);
        ASSERT_NE(x.e, nullptr) << c.text;
        // The second pass runs the same object again, so an evaluation that altered the parsed
        // expression would show up here.
        for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(x.eval(c.args), c.expected) << c.text << " pass " << pass;
        EXPECT_EQ(console.contains("divide by zero detected"), c.reported) << c.text;
    }
}

TEST(ExpressionEvaluation, AStrayClosingParenthesisFailsEveryEvaluation) {
    ConsoleCapture console;
    Expression x("1 ) 2");
    // An unclosed parenthesis is refused while parsing, as kErrors expects, but a stray closing
    // one still makes an object and fails in eval.
    ASSERT_NE(x.e, nullptr);
    EXPECT_EQ(x.eval(), "fail");
    EXPECT_TRUE(console.mentions("ex_print: bad op"));
}

TEST(ExpressionEvaluation, TheChecksumNeedsItsHookObject) {
    ConsoleCapture console;
    Expression x("checksum(1, 2, 3)");
    // Parsing works without the hook object; its absence shows in eval, which still answers 0.
    ASSERT_NE(x.e, nullptr);
    EXPECT_EQ(x.eval(), "0");
    EXPECT_TRUE(console.contains("checksum: no current object"));
}

// The product has wrapped to 0 long before a large argument is reached:
// the answer comes at once, not after counting up to the argument.
TEST(ExpressionEvaluation, TheFactorialOfALargeNumberIsZeroAtOnce) {
    Expression x("fact($i1)");
    ASSERT_NE(x.e, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(x.eval({L(2147483647)}), "0");
    EXPECT_EQ(x.eval({L(34)}), "0");
    // 33! holds 31 factors of two (16 + 8 + 4 + 2 + 1), so of its low 32 bits just the top one is
    // set, which reads as -2147483648. Multiplying by 34 adds one more factor and makes the
    // product 0, where it stays.
    EXPECT_EQ(x.eval({L(33)}), "-2147483648");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(ExpressionEvaluation, RandomStaysWithinItsLimits) {
    // The upper limit is left out when the limits are in order. The span is cut to 16 bits: 70000
    // - 65536 is 4464, so wide stays below 4464. With the limits reversed, both 0 and 10 are
    // accepted.
    Expression x("random(0, 10)"), wide("random(0, 70000)"), reversed("random(10, 0)");
    for (int i = 0; i < 50; ++i) {
        // stoi throws on the text "fail", so an evaluation that fails also fails the test.
        int v = std::stoi(x.eval());
        EXPECT_TRUE(v >= 0 && v < 10) << v;
        int w = std::stoi(wide.eval());
        EXPECT_TRUE(w >= 0 && w < 4464) << w;
        int r = std::stoi(reversed.eval());
        EXPECT_TRUE(r >= 0 && r <= 10) << r;
    }
}

// --- tables, over a stand-in "tabledata" class ---

struct TableData {
    // The object header has to come first, since the same pointer is used both as a TableData and
    // as a t_object.
    t_object ob;
    void *obex;
    int32_t *elements;
    int32_t size;
};
t_class *exprTableClass = nullptr;

// Hands out the address of the elements field, not of the data, so a reader follows two pointers.
// The handle is valid only as long as the object lives.
void exprTableHandle(TableData *x, int32_t ***h) { *h = &x->elements; }
void exprTableSize(TableData *x, int32_t *n) { *n = x->size; }

class ExpressionTables : public ::testing::Test {
protected:
    void SetUp() override {
        if (!exprTableClass) {
            // A tabledata class already registered under nobox is reused. Its objects are then
            // filled in as TableData, so both layouts have to agree; InterfaceTable in
            // interface_entries_test.cpp has the same fields in the same order.
            exprTableClass = class_findbyname(gensym("nobox"), gensym("tabledata"));
            if (!exprTableClass) {
                exprTableClass = class_new("tabledata", nullptr, nullptr, int32_t(sizeof(TableData)), nullptr, 0);
                class_obexoffset_set(exprTableClass, int32_t(offsetof(TableData, obex)));
                class_addmethod(exprTableClass, reinterpret_cast<method>(exprTableHandle), "gettabhandle",
                                ATOMTYPE_CANT, 0);
                class_addmethod(exprTableClass, reinterpret_cast<method>(exprTableSize), "getsize", ATOMTYPE_CANT, 0);
                class_register(gensym("nobox"), exprTableClass);
            }
        }
    }
    void TearDown() override {
        for (auto &[name, t] : tables) {
            // The name is unbound before the object is freed, so a later lookup through the symbol
            // can't reach freed memory.
            gensym(name.c_str())->s_thing = nullptr;
            object_free(t);
        }
    }
    void table(const char *name, std::vector<int32_t> values) {
        // The values are kept in store because the table object holds just a pointer to them.
        store.push_back(values);
        auto *t = static_cast<TableData *>(object_alloc(exprTableClass));
        t->elements = store.back().data();
        t->size = int32_t(values.size());
        // Expressions find a table through the object bound to its name, so without this binding
        // expr_t[0] would have no table to read.
        gensym(name)->s_thing = t;
        tables.push_back({name, t});
    }
    std::deque<std::vector<int32_t>> store; // elements stay where they are
    std::vector<std::pair<std::string, TableData *>> tables;
};

TEST_F(ExpressionTables, ElementsWrapInterpolateAndNameTheTable) {
    table("expr_t", {10, 20});
    struct Case {
        const char *text, *expected;
    } const cases[] = {{"expr_t[0]", "10"},   {"expr_t[2]", "10"},      {"expr_t[0.5]", "15"},
                       {"expr_t[1.5]", "20"}, {"expr_t[-1]", "sym:expr_t"}, {"expr_t[-5]", "10"},
                       {"expr_t[-1.5]", "10"}};
    for (const Case &c : cases) {
        Expression x(c.text);
        ASSERT_NE(x.e, nullptr) << c.text;
        EXPECT_EQ(x.eval(), c.expected) << c.text;
    }
    ConsoleCapture console;
    Expression missing("expr_nothing[0]");
    EXPECT_EQ(missing.eval(), "fail");
    EXPECT_TRUE(console.contains("no such table \"expr_nothing\""));
    // $s1 takes the table's name from the argument, so the table is chosen at evaluation and not
    // by the text.
    Expression byInlet("$s1[1]");
    EXPECT_EQ(byInlet.eval({S("expr_t")}), "20");
}

TEST_F(ExpressionTables, TheTableFunctionsSumAverageAndStore) {
    // With ten elements of 1, a sum equals the number of elements visited. Sum leaves the end
    // index out, so 2 to 5 covers 2, 3 and 4 and gives 3, and it clamps -3 and 100 to the table.
    // Avg gives 0 for an end past the table and for an empty range. The store rows have to follow
    // the sums, because they change the elements that the sums read.
    table("expr_ones", std::vector<int32_t>(10, 1));
    struct Case {
        const char *text, *expected;
    } const cases[] = {
        {"size(\"expr_ones\")", "10"},       {"sum(\"expr_ones\")", "10"},
        {"Sum(\"expr_ones\", 2, 5)", "3"},   {"Sum(\"expr_ones\", -3, 100)", "10"},
        {"Avg(\"expr_ones\", 0, 20)", "0"},  {"Avg(\"expr_ones\", 5, 5)", "0"},
        {"avg(\"expr_ones\")", "1"},         {"store(\"expr_ones\", 12, 7)", "7"},
        {"store(\"expr_ones\", -4, 9)", "9"}, {"size(\"expr_none\")", "0"},
    };
    for (const Case &c : cases) {
        Expression x(c.text);
        ASSERT_NE(x.e, nullptr) << c.text;
        EXPECT_EQ(x.eval(), c.expected) << c.text;
    }
    EXPECT_EQ(store[0][2], 7) << "index 12 wraps to 2";
    EXPECT_EQ(store[0][0], 9) << "a negative index writes element 0";
    ConsoleCapture console;
    // A fractional bound is reported and the function answers 0; the evaluation itself doesn't
    // fail.
    Expression bad("Sum(\"expr_ones\", 1.5, 3)");
    EXPECT_EQ(bad.eval(), "0");
    EXPECT_TRUE(console.contains("Sum: boundries have to be int values"));
}

} // namespace
