// Version texts: the parser's grammar and the ordering of tails.
#include <gtest/gtest.h>

#include <string>

#include "tessel/files/semver.h"
#include "tessel/kernel/memory.h"

namespace {

// Owns the two tails that a parse allocates and frees them at scope end. `v{}` sets both pointers
// to null before the parser runs, so a tail the parser leaves alone stays null. Don't copy a
// Parsed: the copy would hold the same pointers, and both destructors would free them.
struct Parsed {
    int32_t result;
    t_semver v;
    Parsed(const char *text) : v{} { result = semver_parse(text, &v); }
    ~Parsed() {
        sysmem_freeptr(v.prerelease);
        sysmem_freeptr(v.build);
    }
    // Keeps a missing tail apart from an empty one: "1.0.0" has a null tail and reads "(none)",
    // while "1.0.0-" has an empty one and reads "".
    std::string pre() const { return v.prerelease ? v.prerelease : "(none)"; }
    std::string build() const { return v.build ? v.build : "(none)"; }
};

} // namespace

// Missing or empty pieces count as 0, so "1..2" gives 1, 2, 0. A number too large for the field
// stops at the int32 maximum and is not refused: 99999999999 becomes 2147483647.
TEST(Semver, ParsesTheCoreAndTheTails) {
    struct Case {
        const char *text;
        int32_t major, minor, patch;
        const char *pre, *build;
    } cases[] = {
        {"1.2.3", 1, 2, 3, "(none)", "(none)"},
        {"1.2.3-beta.1+exp.sha", 1, 2, 3, "beta.1", "exp.sha"},
        {"1.2.3+b-1", 1, 2, 3, "(none)", "b-1"}, // "-" after "+" belongs to the build
        {"7.3", 7, 3, 0, "(none)", "(none)"},
        {"7.3.5.9", 7, 3, 5, "(none)", "(none)"},
        {"1.2.3.4.y", 1, 2, 3, "(none)", "(none)"}, // pieces after the fourth are not looked at
        {"1..2", 1, 2, 0, "(none)", "(none)"},
        {".1", 1, 0, 0, "(none)", "(none)"},
        {"-alpha", 0, 0, 0, "alpha", "(none)"},
        {"", 0, 0, 0, "(none)", "(none)"},
        {"1.0.0-", 1, 0, 0, "", "(none)"},
        {"1.0.0+", 1, 0, 0, "(none)", ""},
        {"99999999999.1.1", 2147483647, 1, 1, "(none)", "(none)"},
    };
    for (auto &c : cases) {
        Parsed p(c.text);
        // Stops the test at a refused text, because the field checks below mean something only
        // after a successful parse.
        ASSERT_EQ(p.result, 0) << c.text;
        EXPECT_EQ(p.v.major, c.major) << c.text;
        EXPECT_EQ(p.v.minor, c.minor) << c.text;
        EXPECT_EQ(p.v.patch, c.patch) << c.text;
        EXPECT_EQ(p.pre(), c.pre) << c.text;
        EXPECT_EQ(p.build(), c.build) << c.text;
    }
}

TEST(Semver, RefusesMalformedTexts) {
    // A piece may have 50 characters but not 51. The 50 digits accepted below are far beyond
    // int32, so it is the length of a piece that gets it refused, not its value.
    const std::string tooLong(256, '1'), longPiece(51, '1');
    for (const char *text : {"1.2.x", "1.2.3 ", "a b", "1_2", "v1.2.3", tooLong.c_str(), longPiece.c_str()}) {
        Parsed p(text);
        EXPECT_EQ(p.result, -1) << text;
    }
    // The temporary string lives until the end of this statement, which is long enough because the
    // parse runs inside the constructor.
    Parsed ok(std::string(255, '1').substr(0, 50).c_str());
    EXPECT_EQ(ok.result, 0);
    t_semver v{};
    EXPECT_EQ(semver_parse(nullptr, &v), -1);
    EXPECT_EQ(semver_parse("1.0.0", nullptr), -1);
}

TEST(Semver, OrdersTails) {
    // Must outlive the table, whose rows hold only the pointer from c_str().
    const std::string tail51(51, 'a');
    struct Case {
        const char *a, *b;
        int32_t expected;
    } cases[] = {
        {nullptr, nullptr, 0},
        {nullptr, "beta", 1}, // no tail orders after a tail
        {"beta", nullptr, -1},
        {"alpha", "gamma", 0}, // text parts of equal length are equal
        {"rc", "beta", 1},     // the shorter text orders after
        {"beta", "rc", -1},
        {"1.2", "1", -1}, // more numbers order before
        {"2", "1", 1},
        {"1", "2", -1},
        {"beta.2", "beta.10", -1},
        {"x", "1", -1}, // a text part orders before none
        {"1", "x", 1},
        {"", "", 0},
        {"a..b", "a.b", 0},
        // Tails too long to split still order consistently: after the
        // splittable ones, before none, among themselves by text.
        {tail51.c_str(), "a", 1},
        {"a", tail51.c_str(), -1},
        {tail51.c_str(), tail51.c_str(), 0},
        {tail51.c_str(), nullptr, -1},
    };
    for (auto &c : cases)
        EXPECT_EQ(semver_compare(c.a, c.b), c.expected)
            << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
}

// The rows on spilling guard against packing the fields into one number. With 16 bits for each
// field, 1.65536.0 would carry into the major number and tie with 2.0.0. A build tail counts in
// the order too: 7.3.5+b1 comes before 7.3.5.
TEST(Semver, OrdersVersionsFieldByField) {
    struct Case {
        const char *a, *b;
        int32_t expected;
    } cases[] = {
        {"7.3.5", "7.3.5.9", 0}, {"7.3", "7.3.0", 0}, {"7.3.5-beta", "7.3.5", -1}, {"7.3.5+b1", "7.3.5", -1},
        {"7.3.5-alpha", "7.3.5-gamma", 0}, {"7.3.5-rc", "7.3.5-beta", 1}, {"1.0.0-1.2", "1.0.0-1", -1},
        {"1.0.0-2", "1.0.0-1", 1}, {"1.0.0-a+x", "1.0.0-bb+y", 0},
        // Fields never spill into each other, however large.
        {"7.2.16", "7.3.0", -1}, {"1.65536.0", "2.0.0", -1}, {"0.0.2147483647", "0.1.0", -1},
        {"2147483647.0.0", "2147483646.99.99", 1},
    };
    for (const Case &c : cases) {
        t_semver x{}, y{};
        ASSERT_EQ(semver_parse(c.a, &x), 0) << c.a;
        ASSERT_EQ(semver_parse(c.b, &y), 0) << c.b;
        EXPECT_EQ(semver_compareversions(&x, &y), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, and equal versions must stay at 0. A sort
        // relies on this symmetry.
        EXPECT_EQ(semver_compareversions(&y, &x), -c.expected) << c.b << " vs " << c.a;
        // These are plain t_semver values without the destructor of Parsed, so the four tails are
        // freed by hand on each pass.
        for (char *p : {x.prerelease, x.build, y.prerelease, y.build}) sysmem_freeptr(p);
    }
    // The sense is the reverse of semver_parse: here 1 means accepted and 0 refused, while the
    // parser returns 0 for success.
    EXPECT_EQ(semver_isvalid("1.2.3-rc.1+b7"), 1);
    EXPECT_EQ(semver_isvalid("1.2.3 "), 0);
    EXPECT_EQ(semver_isvalid(std::string(256, '1').c_str()), 0);
}
