// Databases opened through the database interface on the sqlite engine
// plug-in, and dictionaries read and written through the yaml engine.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"
#include "tessel/tessel.h"

namespace {

// GoogleTest runs SetUp once before the first test and TearDown after the last, so all tests here
// share one runtime. The engine folder joins the search path only after startup and before any
// test opens a database or makes a yaml object.
class Runtime : public ::testing::Environment {
public:
    void SetUp() override {
        runtime_startup();
        path_addnamed(PATHLIST_SEARCH, TESSEL_ENGINE_DIR, 0);
    }
    void TearDown() override { runtime_shutdown(); }
};
// The initializer registers the environment before main runs. GoogleTest takes ownership of the
// object, so nothing here deletes it; the variable exists only to make the call happen.
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new Runtime);

// A result freed at the end of the scope.
struct Result {
    // Queries fill this through its address. It stays null when a query fails, and the destructor
    // then frees nothing.
    t_db_result *r = nullptr;
    ~Result() {
        if (r) object_free(r);
    }
    // The record comes first, then the field. A null value is given a visible text because
    // building a std::string from a null pointer is undefined behaviour, and so that it differs
    // from an empty string.
    std::string at(long record, long field) const {
        const char *s = db_result_string(r, record, field);
        return s ? s : "<null>";
    }
};

// Gives each test a new folder with one open database file. The file member is initialized from
// folder, so folder must stay declared before it. Both outlive TearDown, which means the database
// is closed before the folder object is destroyed.
class DatabaseOnFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.made());
        ASSERT_EQ(db_open(gensym("things"), file.c_str(), &db), 0);
        ASSERT_NE(db, nullptr);
    }
    // Closes whatever db holds at the end, which may be a database the test body reopened into the
    // same variable.
    void TearDown() override { db_close(&db); }
    tessel::test::TempFolder folder{"db-engines"};
    std::string file = folder.file("things.db");
    t_database *db = nullptr;
};

} // namespace

// Takes one table through its whole life: rows are inserted in a transaction, read through a view,
// and found again after the file is closed and reopened. The table is given only a name and two
// columns, yet has a "user_id" key, made from "users" without its final s.
TEST_F(DatabaseOnFile, TablesRowsAndViewsSurviveAReopen) {
    ASSERT_EQ(db_query_table_new(db, "users"), 0);
    ASSERT_EQ(db_query_table_addcolumn(db, "users", "name", "VARCHAR(64)", "DEFAULT ''"), 0);
    ASSERT_EQ(db_query_table_addcolumn(db, "users", "score", "REAL", nullptr), 0);
    // The second name would end its literal and drop the table if it were pasted into the
    // statement as it is. The third is not ASCII, and is searched for after the reopen.
    const char *names[] = {"ann", "O'Brien'); DROP TABLE users; --", "zoë"};
    ASSERT_EQ(db_transaction_start(db), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(db_query(db, nullptr, "INSERT INTO users (name, score) VALUES ('%s', %f)", names[i], i + 0.5), 0);
        int32_t id = 0;
        EXPECT_EQ(db_query_getlastinsertid(db, &id), 0);
        // Row ids start at 1 while the loop starts at 0.
        EXPECT_EQ(id, i + 1);
    }
    ASSERT_EQ(db_transaction_end(db), 0);

    t_db_view *view = nullptr;
    ASSERT_EQ(db_view_create(db, "SELECT user_id, name, score FROM users ORDER BY user_id", &view), 0);
    {
        // The inner scope frees this result before the view's query is changed and the view
        // removed.
        Result res;
        ASSERT_EQ(db_view_getresult(view, &res.r), 0);
        ASSERT_EQ(db_result_numrecords(res.r), 3);
        ASSERT_EQ(db_result_numfields(res.r), 3);
        EXPECT_STREQ(db_result_fieldname(res.r, 0), "user_id");
        EXPECT_EQ(res.at(1, 1), names[1]);
        EXPECT_EQ(db_result_long(res.r, 2, 0), 3);
        // The third row was inserted with i = 2, hence 2 + 0.5.
        EXPECT_FLOAT_EQ(db_result_float(res.r, 2, 2), 2.5f);
        int walked = 0;
        while (char **record = db_result_nextrecord(res.r)) EXPECT_EQ(std::string(record[1]), names[walked++]);
        EXPECT_EQ(walked, 3);
        // The walk above stopped at null, past the last record. Without the reset the next call
        // would have no record to give.
        db_result_reset(res.r);
        EXPECT_NE(db_result_nextrecord(res.r), nullptr);
        // Clearing drops the records but not the result object, which can still be asked for its
        // count and is freed by Result.
        db_result_clear(res.r);
        EXPECT_EQ(db_result_numrecords(res.r), 0);
    }
    // The view keeps its identity and takes a new query. The scores are 0.5, 1.5 and 2.5, so two
    // rows pass.
    EXPECT_EQ(db_view_setquery(view, "SELECT name FROM users WHERE score > 1"), 0);
    {
        Result res;
        ASSERT_EQ(db_view_getresult(view, &res.r), 0);
        EXPECT_EQ(db_result_numrecords(res.r), 2);
    }
    EXPECT_EQ(db_view_remove(db, &view), 0);
    EXPECT_EQ(view, nullptr);

    // Closing first makes the query below read what reached the file rather than the state of the
    // old connection.
    db_close(&db);
    ASSERT_EQ(db_open(gensym("things"), file.c_str(), &db), 0);
    Result res;
    ASSERT_EQ(db_query(db, &res.r, "SELECT name FROM users WHERE name = '%s'", names[2]), 0);
    ASSERT_EQ(db_result_numrecords(res.r), 1);
    EXPECT_EQ(res.at(0, 0), names[2]);
}

TEST_F(DatabaseOnFile, ErrorsAndTheLogSetting) {
    Result res;
    // A failed query leaves the result pointer null, which lets the same res take the result of
    // the successful query further down.
    EXPECT_NE(db_query_direct(db, &res.r, "SELECT * FROM missing"), 0);
    EXPECT_EQ(res.r, nullptr);
    object_attr_setlong(db, gensym("log"), 1);
    // The silent form must leave the log setting as it found it, so the attribute is set to 1
    // before the failing query and read again after it.
    EXPECT_NE(db_query_silent(db, nullptr, "SELECT * FROM %s", "missing"), 0);
    EXPECT_EQ(object_attr_getlong(db, gensym("log")), 1);
    // Names that would change the statement never reach the engine.
    EXPECT_EQ(db_query(db, nullptr, "DELETE FROM %s", "users; DROP TABLE x"), -1);
    // A column type is checked as well as a name: "VARCHAR(64)" is accepted in the test above,
    // while a type holding a semicolon is refused with -1.
    EXPECT_EQ(db_query_table_addcolumn(db, "t", "c", "TEXT; DROP TABLE t", nullptr), -1);
    EXPECT_EQ(db_query_table_new(db, "bad name"), -1);
    // A null value reads as no text.
    ASSERT_EQ(db_query(db, &res.r, "SELECT NULL AS n, 'x' AS s"), 0);
    // As a number the null value reads as 0, so only the string call tells a null from a stored
    // zero. The second field shows that the record itself is there.
    EXPECT_EQ(db_result_string(res.r, 0, 0), nullptr);
    EXPECT_EQ(db_result_long(res.r, 0, 0), 0);
    EXPECT_EQ(res.at(0, 1), "x");
}

TEST_F(DatabaseOnFile, LikePatternsMatchEscapedTextLiterally) {
    ASSERT_EQ(db_query_table_new(db, "items"), 0);
    ASSERT_EQ(db_query_table_addcolumn(db, "items", "label", "TEXT", nullptr), 0);
    for (const char *label : {"50%_off", "50 off", "a\\b"})
        ASSERT_EQ(db_query(db, nullptr, "INSERT INTO items (label) VALUES ('%s')", label), 0);
    // The counts hold only if the wildcards are escaped. "_" is found in "50%_off" alone; as a
    // wildcard it would match any character and so all three labels. The C++ literal "a\\b" holds
    // one backslash.
    struct Case {
        const char *part;
        long found;
    } cases[] = {{"%_", 1}, {"0 o", 1}, {"_", 1}, {"\\", 1}, {"x", 0}};
    for (const Case &c : cases) {
        // The escaped text is a new allocation that the caller frees, here after the query has
        // used it.
        char *escaped = db_escapelike(c.part);
        Result res;
        // In the format, %% gives one percent sign, so the part "%_" ends up as the pattern
        // '%\%\_%': anything, the two literal characters, anything.
        ASSERT_EQ(db_query(db, &res.r, "SELECT label FROM items WHERE label LIKE '%%%s%%' ESCAPE '\\'", escaped), 0)
            << c.part;
        EXPECT_EQ(db_result_numrecords(res.r), c.found) << c.part;
        sysmem_freeptr(escaped);
    }
}

// A whole statement's quoted values run as parameters: one that would end
// its literal is data, and a second statement is never run.
TEST_F(DatabaseOnFile, WholeStatementsRunWithTheirLiteralsBound) {
    ASSERT_EQ(db_query_direct(db, nullptr, "CREATE TABLE t (name TEXT)"), 0);
    // A doubled quote is SQL's way to write one quote inside a literal. The other two values hold
    // a statement separator and a comment mark, which must be stored as plain text.
    ASSERT_EQ(db_query_literals(db, nullptr, "INSERT INTO t (name) VALUES ('O''Brien'), ('a;b'), ('--')"), 0);
    Result res;
    // '%''%' matches a name with a quote in it. "O'Brien" sorts before "a;b" because SQLite
    // compares bytes by default and capitals come first.
    ASSERT_EQ(db_query_literals(db, &res.r, "SELECT name FROM t WHERE name LIKE '%''%' OR name = 'a;b' ORDER BY name"),
              0);
    ASSERT_EQ(db_result_numrecords(res.r), 2);
    EXPECT_EQ(res.at(0, 0), "O'Brien");
    EXPECT_EQ(res.at(1, 0), "a;b");
    // The call is refused as a whole: the DELETE in front does not run either, which the count of
    // 3 below confirms.
    EXPECT_EQ(db_query_literals(db, nullptr, "DELETE FROM t; DROP TABLE t"), -1);
    Result all;
    ASSERT_EQ(db_query_literals(db, &all.r, "SELECT COUNT(*) FROM t"), 0);
    EXPECT_EQ(all.at(0, 0), "3");
}

TEST(Database, InMemoryDatabasesAreTheirOwn) {
    t_database *a = nullptr, *b = nullptr;
    // With no file name the database lives in memory, and each open gives a separate one: a table
    // made in a is unknown in b.
    ASSERT_EQ(db_open(gensym("a"), nullptr, &a), 0);
    ASSERT_EQ(db_open(gensym("b"), nullptr, &b), 0);
    ASSERT_EQ(db_query_table_new(a, "_things"), 0);
    // Declared outside any inner scope, so this result is freed after both databases have been
    // closed.
    Result res;
    ASSERT_EQ(db_query(a, &res.r, "PRAGMA table_info(_things)"), 0);
    // Each row of table_info describes one column, with its name in field 1. The leading
    // underscore is kept and the final s dropped: "_things" gives "_thing_id".
    EXPECT_EQ(res.at(0, 1), "_thing_id");
    EXPECT_NE(db_query_direct(b, nullptr, "SELECT * FROM _things"), 0);
    // Opening into a variable frees what it held.
    ASSERT_EQ(db_open(gensym("a2"), nullptr, &a), 0);
    EXPECT_NE(db_query_direct(a, nullptr, "SELECT * FROM _things"), 0);
    db_close(&a);
    db_close(&b);
}

namespace {

// Makes the engine object by its class name and looks up its two functions by message name,
// casting them to their real signatures. The members are initialized in declaration order, so
// engine must stay first. Tests check engine for null before they call read or write.
struct Yaml {
    t_object *engine = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("yaml"), 0, nullptr));
    t_yaml_read read = reinterpret_cast<t_yaml_read>(object_getmethod(engine, gensym("dictionary_yamlread")));
    t_yaml_write write = reinterpret_cast<t_yaml_write>(object_getmethod(engine, gensym("dictionary_yamlwrite")));
    ~Yaml() {
        if (engine) object_free(engine);
    }
};

// The slash is added so that the last part of the path is taken as a folder and not as a file
// name. A path that cannot be resolved gives 0.
t_pathid folderId(const std::string &folder) {
    t_pathid id = 0;
    char name[MAX_PATH_CHARS];
    return path_frompathname((folder + "/").c_str(), &id, name) == 0 ? id : 0;
}

} // namespace

TEST(YamlEngine, DictionariesRoundTripWithTheirKeyOrder) {
    Yaml yaml;
    ASSERT_NE(yaml.engine, nullptr);
    tessel::test::TempFolder folder("yaml-engine");
    // "zeta" stands before "alpha" so that sorted keys would show up as a wrong order, and the
    // quoted "42" must come back as text, not as a number.
    folder.write("in.yaml", "zeta: 1\nalpha: 2.5\nname: \"42\"\nplain: hello world\nflag: true\nnone: ~\n"
                            "list: [1, two, 3.0]\nnested:\n  b: x\n  a: [[1, 2], {k: v}]\n");
    t_pathid path = folderId(folder.path().string());
    t_dictionary *d = nullptr;
    ASSERT_EQ(yaml.read(yaml.engine, "in.yaml", path, &d), 0);
    ASSERT_NE(d, nullptr);
    t_atom_long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &count, &keys);
    std::string order;
    for (t_atom_long i = 0; i < count; ++i) order += std::string(keys[i]->s_name) + " ";
    // The key array belongs to the caller and is given back with its count.
    dictionary_freekeys(d, count, keys);
    EXPECT_EQ(order, "zeta alpha name plain flag none list nested ");
    t_atom_long n = 0;
    double f = 0;
    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getlong(d, gensym("zeta"), &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(dictionary_getfloat(d, gensym("alpha"), &f), 0);
    EXPECT_EQ(f, 2.5);
    EXPECT_EQ(dictionary_getsym(d, gensym("name"), &s), 0);
    EXPECT_STREQ(s->s_name, "42");
    EXPECT_EQ(dictionary_getlong(d, gensym("flag"), &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(dictionary_entryisatomarray(d, gensym("list")));
    EXPECT_TRUE(dictionary_entryisdictionary(d, gensym("nested")));

    ASSERT_EQ(yaml.write(yaml.engine, d, "out.yaml", path), 0);
    t_dictionary *again = nullptr;
    ASSERT_EQ(yaml.read(yaml.engine, "out.yaml", path, &again), 0);
    t_object *writer = nullptr;
    // The same dictionary, written the same way twice.
    ASSERT_EQ(yaml.write(yaml.engine, again, "again.yaml", path), 0);
    // The two written files are compared with each other, not with in.yaml, whose hand-made layout
    // the writer need not repeat. Equal files mean that a read and a second write lose nothing the
    // first write kept.
    EXPECT_EQ(folder.read("out.yaml"), folder.read("again.yaml"));
    // Without the quotes the next read would take 42 for a number.
    EXPECT_NE(folder.read("out.yaml").find("name: \"42\""), std::string::npos);
    (void)writer;
    object_free(d);
    object_free(again);
}

TEST(YamlEngine, MalformedFilesGiveTheLibrarysErrorAndNoDictionary) {
    Yaml yaml;
    ASSERT_NE(yaml.engine, nullptr);
    tessel::test::TempFolder folder("yaml-engine");
    folder.write("bad.yaml", "a: [1, 2\nb: c\n");
    // Well-formed YAML, but its top level is a list and cannot become a dictionary. "missing.yaml"
    // is never written at all.
    folder.write("list.yaml", "- 1\n- 2\n");
    t_pathid path = folderId(folder.path().string());
    for (const char *file : {"bad.yaml", "list.yaml", "missing.yaml"}) {
        // A pointer that is neither null nor valid shows that a failed read sets the output to
        // null itself. It must not be dereferenced or freed.
        t_dictionary *d = reinterpret_cast<t_dictionary *>(1);
        EXPECT_EQ(yaml.read(yaml.engine, file, path, &d), -1) << file;
        EXPECT_EQ(d, nullptr) << file;
    }
}

// A write that cannot finish leaves the file it would have replaced as it
// was: a text that is not UTF-8, or values nested past the limit.
TEST(YamlEngine, AWriteThatFailsLeavesTheOldFile) {
    Yaml yaml;
    ASSERT_NE(yaml.engine, nullptr);
    tessel::test::TempFolder folder("yaml-engine");
    t_pathid path = folderId(folder.path().string());

    t_dictionary *badText = dictionary_new();
    dictionary_appendlong(badText, gensym("a"), 1);
    // A lone E9 byte opens a longer UTF-8 sequence that never follows. The valid entry "a" comes
    // first, so the failure arises after something could already have been written.
    dictionary_appendsym(badText, gensym("b"), gensym("caf\xE9"));

    t_dictionary *tooDeep = dictionary_new();
    t_dictionary *d = tooDeep;
    // Each pass hangs a new dictionary inside the last and steps into it. The parents own their
    // children, so freeing tooDeep alone frees the whole chain.
    for (int i = 0; i < 1100; ++i) {
        t_dictionary *next = dictionary_new();
        dictionary_appenddictionary(d, gensym("n"), reinterpret_cast<t_object *>(next));
        d = next;
    }

    for (t_dictionary *bad : {badText, tooDeep}) {
        // The old content is written anew for each bad dictionary, so that neither check depends
        // on the one before.
        folder.write("kept.yaml", "old: content\n");
        EXPECT_EQ(yaml.write(yaml.engine, bad, "kept.yaml", path), -1);
        EXPECT_EQ(folder.read("kept.yaml"), "old: content\n");
    }
    object_free(badText);
    object_free(tooDeep);

    // A good write still replaces the file.
    t_dictionary *good = dictionary_new();
    dictionary_appendlong(good, gensym("new"), 2);
    ASSERT_EQ(yaml.write(yaml.engine, good, "kept.yaml", path), 0);
    EXPECT_EQ(folder.read("kept.yaml"), "new: 2\n");
    object_free(good);
}

// Values nested as deep as JSON allows read; deeper ones are refused before
// they could exhaust the stack, on reading or on freeing.
TEST(YamlEngine, NestingPastTheLimitIsRefused) {
    Yaml yaml;
    ASSERT_NE(yaml.engine, nullptr);
    tessel::test::TempFolder folder("yaml-engine");
    t_pathid path = folderId(folder.path().string());
    // The outer mapping is a level too: 1023 brackets make 1024 levels, the deepest that is read,
    // and 1024 brackets are one too many. The last case is far past the limit, where recursion
    // into every level could exhaust the stack.
    struct Case {
        int brackets;
        t_max_err result;
    } cases[] = {{1000, 0}, {1023, 0}, {1024, -1}, {200000, -1}};
    for (const Case &c : cases) {
        folder.write("deep.yaml", "a: " + std::string(size_t(c.brackets), '[') + std::string(size_t(c.brackets), ']') +
                                      "\n");
        t_dictionary *d = nullptr;
        EXPECT_EQ(yaml.read(yaml.engine, "deep.yaml", path, &d), c.result) << c.brackets;
        EXPECT_EQ(d != nullptr, c.result == 0) << c.brackets;
        if (d) object_free(d);
    }
}
