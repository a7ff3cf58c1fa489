// The database interface without its engine, and how query texts become
// statements with bound values.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/db_statement.h"
#include "runtime/yaml_bridge.h"
#include "support/console_capture.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systime.h"
#include "tessel/runtime/database.h"

using tessel::runtime::BoundStatement;
using tessel::runtime::StatementError;

namespace {

// Turns a variable argument list into the va_list that bindStatement takes. The tests reuse one
// statement across calls and count its values, so each call must replace what the last one left
// there.
StatementError bind(BoundStatement &out, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    StatementError e = tessel::runtime::bindStatement(fmt, ap, DB_QUERY_MAX, out, nullptr);
    va_end(ap);
    return e;
}

} // namespace

TEST(DatabaseStatement, QuotedValuesAreBoundAndNamesChecked) {
    BoundStatement st;
    // A value that would end the literal and add a statement stays data.
    const char *hostile = "x'); DROP TABLE users; --";
    // Where a %s stands decides what happens to it. Bare, it is a name that is checked and written
    // into the text; inside single quotes, the whole literal becomes a ? and its text a bound
    // value. The %d is written in place as a number.
    ASSERT_EQ(bind(st, "SELECT * FROM %s WHERE name = '%s' AND id = %d", "users", hostile, 7), StatementError::None);
    EXPECT_EQ(st.sql, "SELECT * FROM users WHERE name = ? AND id = 7");
    ASSERT_EQ(st.values.size(), 1u);
    EXPECT_EQ(st.values[0], hostile);

    // The literal is bound whole: its fixed text and escaped quotes with it.
    ASSERT_EQ(bind(st, "SELECT 1 WHERE a LIKE '%%%s%%' AND b = 'it''s' AND c = 'n''%s'", "mid", "q"),
              StatementError::None);
    EXPECT_EQ(st.sql, "SELECT 1 WHERE a LIKE ? AND b = 'it''s' AND c = ?");
    ASSERT_EQ(st.values.size(), 2u);
    EXPECT_EQ(st.values[0], "%mid%");
    EXPECT_EQ(st.values[1], "n'q");

    // Double quotes: a plain name stays a quoted name, anything else a value.
    ASSERT_EQ(bind(st, "SELECT \"%s\" FROM t WHERE p = \"%s\"", "col_1", "/a b/c"), StatementError::None);
    EXPECT_EQ(st.sql, "SELECT \"col_1\" FROM t WHERE p = ?");
    ASSERT_EQ(st.values.size(), 1u);
    EXPECT_EQ(st.values[0], "/a b/c");

    // Numbers of every width are written in place.
    ASSERT_EQ(bind(st, "LIMIT %ld OFFSET %5.2f %lld %u %x %c", 3L, 1.5, 9LL, 4u, 255u, 'k'), StatementError::None);
    EXPECT_EQ(st.sql, "LIMIT 3 OFFSET  1.50 9 4 ff k");
    EXPECT_TRUE(st.values.empty());
}

TEST(DatabaseStatement, RefusesWhatCouldChangeTheStatement) {
    // A name has to begin with a letter or an underscore. An empty name, a leading digit, a
    // hyphen, a blank or a semicolon makes it a BadName, and no statement is built from it.
    struct Case {
        const char *name;
        StatementError expected;
    } cases[] = {
        {"users; DROP TABLE users", StatementError::BadName},
        {"1users", StatementError::BadName},
        {"", StatementError::BadName},
        {"a-b", StatementError::BadName},
        {"_things", StatementError::None},
    };
    BoundStatement st;
    for (const Case &c : cases) EXPECT_EQ(bind(st, "SELECT * FROM %s", c.name), c.expected) << c.name;
    // The quote is never closed, so there is no telling where the value ends.
    EXPECT_EQ(bind(st, "SELECT '%s", "open"), StatementError::BadFormat);
    // In printf, %n stores a count through a pointer argument, and none is passed here, so it has
    // to be refused before any formatting.
    EXPECT_EQ(bind(st, "SELECT %n"), StatementError::BadFormat);
}

// A whole statement's literals become parameters; what could make it a
// second statement is refused.
TEST(DatabaseStatement, LiteralsOfAWholeStatementAreLifted) {
    BoundStatement st;
    // This text is not a format string, so %% stays two percent signs in the value. A doubled
    // quote becomes one, a backslash is an ordinary character, and even the empty literal gets its
    // own parameter. The double-quoted "a b" is kept as a name.
    ASSERT_EQ(tessel::runtime::liftLiterals("SELECT \"a b\" FROM t WHERE x LIKE 'it''s\\%%' ESCAPE '\\' AND y IS ''",
                                            st, nullptr),
              StatementError::None);
    EXPECT_EQ(st.sql, "SELECT \"a b\" FROM t WHERE x LIKE ? ESCAPE ? AND y IS ?");
    EXPECT_EQ(st.values, (std::vector<std::string>{"it's\\%%", "\\", ""}));
    // A single closing semicolon with blanks after it is dropped, as nothing follows that could be
    // a second statement.
    ASSERT_EQ(tessel::runtime::liftLiterals("SELECT 1;  ", st, nullptr), StatementError::None);
    EXPECT_EQ(st.sql, "SELECT 1");
    // An unclosed quote of either kind, text after a semicolon and both forms of comment are
    // refused.
    for (const char *bad : {"SELECT 'x", "SELECT 1; DROP TABLE t", "SELECT 1 -- x", "SELECT /* x */ 1",
                            "SELECT \"x"})
        EXPECT_EQ(tessel::runtime::liftLiterals(bad, st, nullptr), StatementError::BadFormat) << bad;
}

TEST(DatabaseStatement, TheLimitCountsThePlainlyFormattedText) {
    BoundStatement st;
    // The fixed part is 9 characters, so the two values bring the formatted text to DB_QUERY_MAX -
    // 1 and to exactly DB_QUERY_MAX. The length of the value counts although it ends up bound and
    // the statement itself stays short.
    const size_t fixed = std::strlen("SELECT ''");
    std::string fits(DB_QUERY_MAX - 1 - fixed, 'a'), over(DB_QUERY_MAX - fixed, 'a');
    EXPECT_EQ(bind(st, "SELECT '%s'", fits.c_str()), StatementError::None); // 4,095 bytes
    EXPECT_EQ(bind(st, "SELECT '%s'", over.c_str()), StatementError::Overrun);
}

// Texts that pass as a column type here also pass as a constraint, but not the other way round:
// DEFAULT and NOT NULL are constraints only. A semicolon, a comment or an open quote fails both
// checks.
TEST(DatabaseStatement, ColumnTypesAndConstraints) {
    struct Case {
        const char *text;
        bool type, constraint;
    } cases[] = {
        {"INTEGER", true, true},
        {"VARCHAR(256)", true, true},
        {"DECIMAL(10, 2)", true, true},
        {"DEFAULT 'a b'", false, true},
        {"NOT NULL DEFAULT -1", false, true},
        {"TEXT; DROP TABLE t", false, false},
        {"TEXT -- x", false, false},
        {"DEFAULT 'open", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tessel::runtime::isColumnType(c.text), c.type) << c.text;
        EXPECT_EQ(tessel::runtime::isColumnConstraint(c.text), c.constraint) << c.text;
    }
}

TEST(Database, WithoutAnEngineOpeningFailsAndQueriesAreNeutral) {
    t_database *db = nullptr;
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(db_open(gensym("nothing"), nullptr, &db), -1);
    EXPECT_TRUE(console.mentions("no database engine"));
    EXPECT_EQ(db, nullptr);
    // The two query calls differ on a null database: db_query reports 0, while db_query_direct
    // reports -1.
    EXPECT_EQ(db_query(db, nullptr, "SELECT 1"), 0);
    EXPECT_EQ(db_query_direct(db, nullptr, "SELECT 1"), -1);
    // Takes the address of a pointer that is already null, so closing after a failed open is no
    // error.
    EXPECT_EQ(db_close(&db), 0);
    EXPECT_EQ(db_result_numrecords(nullptr), 0);
    EXPECT_EQ(db_result_nextrecord(nullptr), nullptr);
    EXPECT_EQ(db_result_long(nullptr, 0, 0), 0);
    t_db_view *view = nullptr;
    EXPECT_EQ(db_view_create(db, "SELECT 1", &view), -1);
    EXPECT_EQ(db_view_setquery(nullptr, "x"), -1);

    // The overrun is reported on the debug output and not on the console, which is why it needs a
    // capture of its own.
    tessel::test::DebugOutputCapture debug;
    // One character too many: the formatted text has to stay below DB_QUERY_MAX. The length is
    // checked even though there is no database.
    std::string over(DB_QUERY_MAX, 'a');
    EXPECT_EQ(db_query(nullptr, nullptr, "%s", over.c_str()), -1);
    EXPECT_NE(debug.take().find("DB: Query Overrun!"), std::string::npos);

    // A made-up non-null pointer that is never followed; finding null afterwards proves that the
    // failed read cleared it.
    t_dictionary *d = reinterpret_cast<t_dictionary *>(1);
    EXPECT_EQ(tessel::runtime::yamlRead("a.yaml", 0, &d), -1);
    EXPECT_TRUE(console.mentions("no YAML engine"));
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(tesseldb_getstate(), -1);
    EXPECT_EQ(tesseldb_getdb(), nullptr);
}

TEST(Database, DateTextsRoundTripAndTellDatesBefore1970) {
    t_ptr_uint seconds = 0;
    // The return value is a flag and not an error code: 1 says that the date lies before 1970, 0
    // that it does not.
    EXPECT_EQ(db_util_stringtodate("1969-12-31 23:59:59", &seconds), 1);
    EXPECT_EQ(db_util_stringtodate("2024-02-29 13:05:09", &seconds), 0);
    char text[32];
    // Returns the length written, 19 characters for a full date and time, so the buffer needs at
    // least 20 bytes with the closing zero.
    EXPECT_EQ(db_util_datetostring(seconds, text), 19);
    EXPECT_STREQ(text, "2024-02-29 13:05:09");
    t_datetime d{2024, 2, 29, 13, 5, 9, 0};
    // Checks the seconds against the system time conversion, since the round trip alone would also
    // pass if both directions were off by the same amount.
    EXPECT_EQ(seconds, systime_datetoseconds(&d));
    // What is no date gives the neutral date and no claim of lying before 1970.
    for (const char *notADate : {"garbage", "", "2024-02-29", "2024-13-01 00:00:00", "2024-02-29 25:00:00"}) {
        // Set anew for each text, so the 0 below must have been written by this call.
        seconds = 12345;
        EXPECT_EQ(db_util_stringtodate(notADate, &seconds), 0) << notADate;
        EXPECT_EQ(seconds, 0u) << notADate;
    }
}

TEST(Database, ATextThatIsNoDateGivesTheNeutralDate) {
    // Parts of a date do not count either: a year and month without a day, or a time alone, give 0
    // like plain garbage.
    for (const char *text : {"garbage", "", "2024-02", "12:00:00"}) {
        t_ptr_uint seconds = 12345;
        EXPECT_EQ(db_util_stringtodate(text, &seconds), 0) << text;
        EXPECT_EQ(seconds, 0u) << text;
    }
}

namespace {
// Counts the filter's calls across the whole process, so the test sets it back to 0 before it
// starts.
int filterCalls = 0;
t_object *countingFilter(t_symbol *) {
    ++filterCalls;
    return nullptr;
}
} // namespace

TEST(Database, EnumeratingAFolderFindsNothingAndAsksTheFilterOnlyWithoutTypes) {
    const t_fourcc types[] = {0x4A534F4E /* JSON */, 0x54455854 /* TEXT */};
    filterCalls = 0;
    // With a list of types the filter is not consulted at all; without one it is asked once, which
    // the next call shows.
    tesseldb_enumfolder(0, countingFilter, types, 2);
    EXPECT_EQ(filterCalls, 0);
    tesseldb_enumfolder(0, countingFilter, nullptr, 0);
    EXPECT_EQ(filterCalls, 1);
    // Neither types nor a filter: the call must cope with a null function pointer.
    tesseldb_enumfolder(0, nullptr, nullptr, 0);
    // Again a dummy that is never followed, to show that a failed search sets the result to null.
    t_db_result *r = reinterpret_cast<t_db_result *>(1);
    EXPECT_EQ(tesseldb_search(gensym("x"), &r), -1);
    EXPECT_EQ(r, nullptr);
}
