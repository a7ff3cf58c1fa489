// The browser model made by name and driven as a browser window drives it:
// queries debounced into one run, owners looked up per category and class
// namespace, rows from an owner that makes them or from its SQL text run
// over the file database, and the results announced to attached clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_support.h"
#include "browser/file_database.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

// A test owner: rows of its own ("browsertest_rows") or SQL text
// ("browsertest_sql"); it records the search texts it was asked.
struct TestOwner {
    t_categoryowner head;
    bool sql;
    std::vector<std::string> *asked;
    std::string *text;
    std::string *display;
};

const std::vector<std::string> kRows = {"kick.wav", "snare \"x\" @kind evil.wav", "hat.wav"};

long ownerQueryMethod(TestOwner *x, t_symbol *text, t_dictionary *, char **sql) {
    x->asked->push_back(text ? text->s_name : "");
    if (!x->sql) {
        *sql = nullptr;
        return 0;
    }
    char clause[512];
    browser_likeclause(clause, sizeof clause, "_filename", text, 0);
    *x->text = std::string("SELECT _filename, _name FROM _things WHERE _status = '' ") + clause +
               " ORDER BY _filename";
    *sql = x->text->data();
    return long(x->text->size());
}

void ownerResults(TestOwner *, long *rows, long *columns) {
    *rows = long(kRows.size());
    *columns = 1;
}

void ownerNthresult(TestOwner *, long index, char **row) { row[0] = const_cast<char *>(kRows[size_t(index)].c_str()); }

// Leaves out "hat.wav"; names the kind "audiofile" except for kick, which
// gets none; gives the row's second column (or its first) as display text
// and a metadata dictionary.
void ownerFilter(TestOwner *x, long, long columns, char **row, t_dictionary *, char **display, long *skip,
                 t_object **info, t_symbol **kind) {
    std::string name = row[0] ? row[0] : "";
    if (name == "hat.wav") {
        *skip = 1;
        return;
    }
    *x->display = columns > 1 && row[1] ? row[1] : name;
    *display = x->display->data();
    if (name != "kick.wav") *kind = gensym("audiofile");
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("seen"), 1);
    *info = reinterpret_cast<t_object *>(d);
}

t_class *ownerClass = nullptr;

t_object *makeOwner(bool sql) {
    auto *x = static_cast<TestOwner *>(object_alloc(ownerClass));
    x->sql = sql;
    x->asked = new std::vector<std::string>;
    x->text = new std::string;
    x->display = new std::string;
    return &x->head.c_ob;
}

void registerOwners() {
    if (ownerClass) return;
    ownerClass = class_new("browsertest_owner", nullptr, nullptr, int32_t(sizeof(TestOwner)), nullptr, 0);
    class_addmethod(ownerClass, reinterpret_cast<method>(ownerQueryMethod), "query", ATOMTYPE_CANT, 0);
    class_addmethod(ownerClass, reinterpret_cast<method>(ownerResults), "results", ATOMTYPE_CANT, 0);
    class_addmethod(ownerClass, reinterpret_cast<method>(ownerNthresult), "nthresult", ATOMTYPE_CANT, 0);
    class_addmethod(ownerClass, reinterpret_cast<method>(ownerFilter), "filter", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), ownerClass);
    categoryowner_register(gensym("browsertest_rows"), [](t_symbol *, t_symbol *) { return makeOwner(false); });
    categoryowner_register(gensym("browsertest_sql"), [](t_symbol *, t_symbol *) { return makeOwner(true); });
}

std::vector<std::string> &askedOf(t_object *owner) { return *reinterpret_cast<TestOwner *>(owner)->asked; }

class BrowserModel : public ::testing::Test {
protected:
    void SetUp() override { registerOwners(); }
    ModelClient client;
};

} // namespace

TEST_F(BrowserModel, OwnerRowsAreFilteredNamedAndAnnounced) {
    t_dictionary *results = client.run(gensym("browsertest_rows"), "");
    ASSERT_NE(results, nullptr);
    // A name with quotes and "@" stays one file name, its kind its own.
    EXPECT_EQ(valuesOf(results, "filename"), (std::vector<std::string>{"kick.wav", "snare \"x\" @kind evil.wav"}));
    EXPECT_EQ(valuesOf(results, "kind"), (std::vector<std::string>{"", "audiofile"}));
    EXPECT_EQ(valuesOf(results, "displayname"), (std::vector<std::string>{"kick.wav", "snare \"x\" @kind evil.wav"}));
    for (t_dictionary *e : entriesOf(results)) {
        t_object *meta = nullptr;
        ASSERT_EQ(dictionary_getdictionary(e, gensym("metadata"), &meta), 0);
        t_atom_long seen = 0;
        dictionary_getlong(reinterpret_cast<t_dictionary *>(meta), gensym("seen"), &seen);
        EXPECT_EQ(seen, 1);
    }
}

TEST_F(BrowserModel, QueriesWithinTheDebounceRunOnceWithTheLast) {
    t_object *owner = categoryowner_get(gensym("browsertest_rows"), gensym("debounce"));
    ASSERT_NE(owner, nullptr);
    askedOf(owner).clear();
    for (const char *text : {"a", "ab", "abc"}) {
        t_dictionary *q = dict("@category browsertest_rows @classnamespace debounce");
        dictionary_appendsym(q, gensym("text"), gensym(text));
        client.send(q);
        object_free(q);
    }
    ASSERT_TRUE(client.waitForResults());
    EXPECT_EQ(client.notices(), 1);
    EXPECT_EQ(askedOf(owner), std::vector<std::string>{"abc"});
}

TEST_F(BrowserModel, AnUnknownCategoryAnnouncesThePreviousResults) {
    EXPECT_EQ(client.run(gensym("browsertest_none")), nullptr); // nothing before the first run
    t_dictionary *first = client.run(gensym("browsertest_rows"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(client.run(gensym("browsertest_none")), first);
    EXPECT_EQ(client.notices(), 3);
    // A null query is an empty one: no category, no owner.
    client.send(nullptr);
    ASSERT_TRUE(client.waitForResults());
    EXPECT_EQ(client.lastResults(), first);
}

TEST_F(BrowserModel, OwnersArePerCategoryAndNamespace) {
    t_object *a = categoryowner_get(gensym("browsertest_sql"), gensym("box"));
    t_object *b = categoryowner_get(gensym("browsertest_sql"), gensym("dsp.kyt"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(categoryowner_get(gensym("browsertest_sql"), gensym("box")), a);
    EXPECT_EQ(categoryowner_get(gensym("browsertest_nothing"), gensym("box")), nullptr);
}

// Without a file database an owner's SQL text lists nothing.
TEST_F(BrowserModel, AnSqlAnswerWithoutADatabaseGivesNoRows) {
    t_dictionary *results = client.run(gensym("browsertest_sql"), "kick");
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(dictionary_hasentry(results, gensym("results")));
    EXPECT_TRUE(entriesOf(results).empty());
}

// With one, the text runs with its values bound, and the search text's
// quotes and wildcards find only the rows that hold them.
TEST_F(BrowserModel, AnSqlAnswerRunsOverTheFileDatabase) {
    FileDatabase files;
    ASSERT_TRUE(files.ready());
    files.add({{"_filename", "kick.wav"}, {"_name", "Kick"}});
    files.add({{"_filename", "kick_2.wav"}, {"_name", "Kick 2"}});
    files.add({{"_filename", "kickx2.wav"}, {"_name", "Kick x2"}});
    files.add({{"_filename", "o'kick.wav"}, {"_name", "O'Kick"}});
    files.add({{"_filename", "hat.wav"}, {"_name", "Hat"}});
    files.add({{"_filename", "kick gone.wav"}, {"_status", "deleted"}});
    EXPECT_EQ(valuesOf(client.run(gensym("browsertest_sql"), "kick"), "displayname"),
              (std::vector<std::string>{"Kick", "Kick 2", "Kick x2", "O'Kick"}));
    EXPECT_EQ(valuesOf(client.run(gensym("browsertest_sql"), "k_"), "filename"),
              (std::vector<std::string>{"kick_2.wav"}));
    EXPECT_EQ(valuesOf(client.run(gensym("browsertest_sql"), "o'k"), "filename"),
              (std::vector<std::string>{"o'kick.wav"}));
    // hat.wav is found and left out by the owner's filter.
    EXPECT_TRUE(valuesOf(client.run(gensym("browsertest_sql"), "hat"), "filename").empty());
}
