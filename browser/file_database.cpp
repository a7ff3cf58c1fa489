// The file database of the browsers and the feeding of base queries. An
// owner's text is complete SQL with its values quoted; it runs through
// db_query_literals, so each of those values reaches SQLite as a bound
// parameter and the text can only be the one statement it spells.
#include "browser/file_database.h"

#include <sys/stat.h>

#include <string>

#include "app/preferences_folder.h"
#include "kernel/main_thread.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::browser {

namespace {

// Keeps one pointer to the database in use, runs an owner's SQL text over it and copies the result
// into plain strings. feedBaseQueries drives that in a loop: it asks the owner for a text, runs
// it, sends back the rows, and asks for the next until no text comes. A failed run looks like an
// empty result, so the loop goes on to the next index.
t_database *chosen = nullptr;

} // namespace

void setFileDatabase(t_database *db) { chosen = db; }

t_database *fileDatabase() { return chosen ? chosen : tesseldb_getdb(); }

void openFileDatabase() {
    static bool tried = false;
    if (tried || fileDatabase()) return;
    // Set before the attempt, so a missing or unreadable file is not looked for again. A call made
    // while a database is in use returns earlier and leaves the attempt open.
    tried = true;
    const std::string folder = app::preferencesFolderPath(nullptr, false);
    if (folder.empty()) return;
    const std::string file = folder + "/filedatabase.db";
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    t_database *db = nullptr;
    if (db_open(gensym("filedatabase"), file.c_str(), &db) == 0 && db) chosen = db;
    else object_error(nullptr, "browser: can't open the file database %s", file.c_str());
}

QueryRows runOwnerText(const char *sql) {
    QueryRows rows;
    t_database *db = fileDatabase();
    t_db_result *result = nullptr;
    if (!db || !sql || db_query_literals(db, &result, sql) != 0 || !result) {
        if (result) object_free(result);
        return rows;
    }
    long n = db_result_numrecords(result);
    rows.columns = db_result_numfields(result);
    for (long r = 0; r < n; ++r) {
        std::vector<std::string> texts;
        std::vector<bool> present;
        for (long c = 0; c < rows.columns; ++c) {
            // NULL and an empty string both become "" in texts; the present flag keeps them apart.
            const char *v = db_result_string(result, r, c);
            texts.emplace_back(v ? v : "");
            present.push_back(v != nullptr);
        }
        rows.texts.push_back(std::move(texts));
        rows.present.push_back(std::move(present));
    }
    object_free(result);
    return rows;
}

void feedBaseQueries(t_object *owner) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!owner) return;
    t_symbol *sBase = gensym("basequery");
    char *sql = nullptr;
    object_method(owner, sBase, (void *)0, &sql);
    for (t_atom_long index = 0; sql; ++index) {
        QueryRows rows = runOwnerText(sql);
        for (size_t r = 0; r < rows.texts.size(); ++r) {
            // These pointers lead into `rows`, which ends with this pass of the loop, so they hold
            // during the call alone.
            std::vector<char *> row;
            for (size_t c = 0; c < rows.texts[r].size(); ++c)
                row.push_back(rows.present[r][c] ? rows.texts[r][c].data() : nullptr);
            object_method(owner, gensym("baseresult"), (void *)index, (void *)t_atom_long(r),
                          (void *)rows.columns, row.data());
        }
        // Cleared first, so an owner that writes nothing ends the loop.
        sql = nullptr;
        object_method(owner, sBase, (void *)(index + 1), &sql);
    }
    object_method(owner, gensym("finalize"));
}

} // namespace tessel::browser
