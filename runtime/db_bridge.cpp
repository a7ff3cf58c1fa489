// The database interface: databases, views and results are objects of an
// engine plug-in made by class name; their methods are looked up once on a
// throw-away database, view and result and called directly afterwards.
// Query texts reach the engine with their values bound, never pasted in.
#include "tessel/runtime/database.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/db_statement.h"
#include "runtime/path_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systime.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/runtime/database_engine.h"
#include "tessel/runtime/post.h"

using tessel::runtime::BoundStatement;
using tessel::runtime::StatementError;

namespace {

// The engine's methods. Written once under the lock by initEngine; read
// without it afterwards, after `ready` was seen true (acquire).
struct EngineMethods {
    // Some of these can stay null after a successful init: getresult when no throw-away view could
    // be made, and the result methods when no throw-away result could be. The functions below
    // therefore test the pointer they need as well as `ready`.
    t_db_execstring execstring = nullptr;
    t_db_getlastinsertid getlastinsertid = nullptr;
    t_db_dbmethod starttransaction = nullptr;
    t_db_dbmethod endtransaction = nullptr;
    t_db_dbmethod flush = nullptr;
    t_db_createview createview = nullptr;
    t_db_removeview removeview = nullptr;
    t_db_getresult getresult = nullptr;
    t_db_nextrecord nextrecord = nullptr;
    t_db_resultmethod reset = nullptr;
    t_db_resultmethod clear = nullptr;
    t_db_count numrecords = nullptr;
    t_db_count numfields = nullptr;
    t_db_fieldname fieldname = nullptr;
    t_db_value value = nullptr;
};

EngineMethods engine;
// Goes from false to true once and is never set back, so a thread that has seen it true may go on
// reading `engine` without the lock.
std::atomic<bool> ready{false};
std::mutex initLock;

t_symbol *nobox() { return gensym("nobox"); }

// The cast is unchecked: F has to match the signature the plug-in gives that method, since a wrong
// type here still compiles and goes wrong at the call.
template <typename F> F lookup(void *x, const char *name) {
    method m = object_getmethod(x, gensym(name));
    return reinterpret_cast<F>(m);
}

// Runs once successfully; a missing engine is tried again on the next open,
// since its plug-in may be found later.
bool initEngine() {
    if (ready.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> hold(initLock);
    // Another thread may have finished the setup while this one waited for the lock. Relaxed order
    // is enough here, because the mutex already makes that thread's writes visible.
    if (ready.load(std::memory_order_relaxed)) return true;
    t_atom args[2];
    atom_setsym(args, gensym("@db"));
    atom_setsym(args + 1, gensym("template"));
    auto *db = static_cast<t_object *>(object_new_typed(nobox(), gensym("sqlite"), 2, args));
    if (!db) return false;
    // Filled in a local first, so that `engine` is written in one place, just before `ready` is
    // set.
    EngineMethods m;
    m.execstring = lookup<t_db_execstring>(db, "execstring");
    m.getlastinsertid = lookup<t_db_getlastinsertid>(db, "getlastinsertid");
    m.starttransaction = lookup<t_db_dbmethod>(db, "starttransaction");
    m.endtransaction = lookup<t_db_dbmethod>(db, "endtransaction");
    m.flush = lookup<t_db_dbmethod>(db, "flush");
    m.createview = lookup<t_db_createview>(db, "createview");
    m.removeview = lookup<t_db_removeview>(db, "removeview");
    if (m.createview && m.removeview) {
        // getresult is a method of views, so a view has to exist for the lookup. Without
        // removeview the view could not be taken away again, which is why both pointers are tested
        // first.
        if (t_object *view = m.createview(db, gensym(""))) {
            m.getresult = lookup<t_db_getresult>(view, "getresult");
            m.removeview(db, view);
        }
    }
    // A result object can be made by class name without running a query. If that fails, init still
    // succeeds and the result functions give their empty answers.
    if (auto *r = static_cast<t_object *>(object_new_typed(nobox(), gensym("sqlite_result"), 0, nullptr))) {
        m.nextrecord = lookup<t_db_nextrecord>(r, "nextrecord");
        m.reset = lookup<t_db_resultmethod>(r, "reset");
        m.clear = lookup<t_db_resultmethod>(r, "clear");
        m.numrecords = lookup<t_db_count>(r, "numrecords");
        m.numfields = lookup<t_db_count>(r, "numfields");
        m.fieldname = lookup<t_db_fieldname>(r, "fieldnamebyindex");
        m.value = lookup<t_db_value>(r, "valuebyindex");
        object_free(r);
    }
    object_free(db);
    // The copy has to come before the release store: a reader that sees `ready` true then also
    // sees the whole table.
    engine = m;
    ready.store(true, std::memory_order_release);
    return true;
}

// Formats, binds and runs; log 0 for the call when silent.
t_max_err runFormatted(t_database *db, t_db_result **result, bool silent, const char *fmt, va_list ap) {
    // Cleared before anything can fail, so the caller finds null after each early return.
    if (result) *result = nullptr;
    BoundStatement st;
    std::string detail;
    StatementError e = tessel::runtime::bindStatement(fmt, ap, DB_QUERY_MAX, st, &detail);
    // Tested before the database, so a text that is too long is an error even when db is null.
    if (e == StatementError::Overrun) {
        cpost("DB: Query Overrun!\n");
        return -1;
    }
    // Without a database the query counts as done and returns 0, even if the statement was refused
    // for a bad name or form.
    if (!db) return 0;
    if (e == StatementError::BadName) {
        error("DB: refused name \"%.200s\" in a query: only letters, digits and _ may form a name", detail.c_str());
        return -1;
    }
    if (e != StatementError::None) {
        error("DB: malformed query: %s", detail.c_str());
        return -1;
    }
    if (!ready.load(std::memory_order_acquire) || !engine.execstring) return -1;
    // These pointers lead into the strings of `st`, which must stay alive and unchanged until
    // execstring returns.
    std::vector<const char *> values;
    values.reserve(st.values.size());
    for (const std::string &v : st.values) values.push_back(v.c_str());
    t_symbol *sLog = gensym("log");
    // The attribute's own value is read first and put back after the call, whether the query
    // worked or not, so a database that logs goes on logging.
    t_atom_long saved = silent ? object_attr_getlong(db, sLog) : 0;
    if (silent) object_attr_setlong(db, sLog, 0);
    t_max_err err = engine.execstring(db, st.sql.c_str(), result, t_atom_long(values.size()), values.data());
    if (silent) object_attr_setlong(db, sLog, saved);
    return err;
}

// Texts the Part builds itself and has checked already, run with log 0.
t_max_err runCheckedSilent(t_database *db, const char *sql) {
    if (!db) return 0;
    if (!ready.load(std::memory_order_acquire) || !engine.execstring) return -1;
    t_symbol *sLog = gensym("log");
    t_atom_long saved = object_attr_getlong(db, sLog);
    object_attr_setlong(db, sLog, 0);
    t_max_err err = engine.execstring(db, sql, nullptr, 0, nullptr);
    object_attr_setlong(db, sLog, saved);
    return err;
}

// The acquire load comes before the caller reads its method from `engine`. It says nothing about a
// single method, so callers test theirs too.
bool haveResultMethods(t_db_result *r) { return r && ready.load(std::memory_order_acquire); }

} // namespace

// *db must be null or a database on entry, never uninitialised, because an old one is freed first.
// After any later failure *db is null.
t_max_err db_open(t_symbol *dbname, const char *fullpath, t_database **db) {
    if (!db) return -1;
    if (*db) {
        object_free(*db);
        *db = nullptr;
    }
    if (!dbname) dbname = gensym("");
    if (!initEngine()) {
        error("db_open: no database engine: the class \"sqlite\" cannot be made");
        return -1;
    }
    t_atom args[6];
    int count = 0;
    // With a path the argument list takes all six atoms, three names each followed by its value;
    // without one, only "@db" and the name are passed.
    if (fullpath) {
        char native[tessel::runtime::kPathChars];
        if (tessel::runtime::pathToNativeAbsolute(fullpath, native) != 0) return -1;
        atom_setsym(args + count++, gensym("@rambased"));
        atom_setlong(args + count++, 0);
        atom_setsym(args + count++, gensym("@filename"));
        atom_setsym(args + count++, gensym(native));
    }
    atom_setsym(args + count++, gensym("@db"));
    atom_setsym(args + count++, dbname);
    *db = static_cast<t_database *>(object_new_typed(nobox(), gensym("sqlite"), count, args));
    return *db ? 0 : -1;
}

// Null and an already closed database are accepted. The caller's pointer is cleared, so closing
// twice does no harm.
t_max_err db_close(t_database **db) {
    if (db && *db) {
        object_free(*db);
        *db = nullptr;
    }
    return 0;
}

t_max_err db_query(t_database *db, t_db_result **result, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    t_max_err err = runFormatted(db, result, false, fmt, ap);
    va_end(ap);
    return err;
}

// Same as db_query, but the database's "log" attribute is 0 during the call.
t_max_err db_query_silent(t_database *db, t_db_result **result, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    t_max_err err = runFormatted(db, result, true, fmt, ap);
    va_end(ap);
    return err;
}

// The text reaches the engine exactly as given, with no values. Unlike db_query, a null database
// is an error here.
t_max_err db_query_direct(t_database *db, t_db_result **result, const char *sql) {
    if (result) *result = nullptr;
    if (!db || !sql || !ready.load(std::memory_order_acquire) || !engine.execstring) return -1;
    return engine.execstring(db, sql, result, 0, nullptr);
}

// For finished texts with the values already written in them: no printf conversions are read, so a
// '%' is an ordinary character, and liftLiterals turns the single-quoted literals into bound
// values.
t_max_err db_query_literals(t_database *db, t_db_result **result, const char *sql) {
    if (result) *result = nullptr;
    BoundStatement st;
    std::string detail;
    if (tessel::runtime::liftLiterals(sql, st, &detail) != StatementError::None) {
        error("DB: malformed query: %s", detail.c_str());
        return -1;
    }
    // Comes after the text was checked, so a malformed query gives -1 even without a database.
    if (!db) return 0;
    if (!ready.load(std::memory_order_acquire) || !engine.execstring) return -1;
    std::vector<const char *> values;
    values.reserve(st.values.size());
    for (const std::string &v : st.values) values.push_back(v.c_str());
    return engine.execstring(db, st.sql.c_str(), result, t_atom_long(values.size()), values.data());
}

// Returns 0 whenever id is given. An id of 0 is what the caller gets when there is no database or
// no engine method.
t_max_err db_query_getlastinsertid(t_database *db, int32_t *id) {
    if (!id) return -1;
    *id = 0;
    if (db && ready.load(std::memory_order_acquire) && engine.getlastinsertid)
        *id = int32_t(engine.getlastinsertid(db));
    return 0;
}

// The key column is named after the table without its final 's': "users" gets "user_id", while
// "data" gets "data_id". The table "s" would leave an empty name, which the builder refuses.
t_max_err db_query_table_new(t_database *db, const char *tablename) {
    if (!tablename) return -1;
    char singular[256];
    std::snprintf(singular, sizeof singular, "%s", tablename);
    // The full name has to be copied before the next step cuts the 's' off in the same buffer.
    std::string table(singular);
    size_t n = std::strlen(singular);
    if (n > 0 && singular[n - 1] == 's') singular[n - 1] = 0;
    // Both names pass the builder's name check, unquoted.
    return db_query(db, nullptr, "CREATE TABLE IF NOT EXISTS %s ( %s_id INTEGER PRIMARY KEY NOT NULL )",
                    table.c_str(), singular);
}

// Type and flags are pieces of SQL syntax, not values or single names: "INTEGER DEFAULT 0" could
// be neither bound nor pass the builder's name check. So each part is checked by its own rule here
// and the text is put together directly.
t_max_err db_query_table_addcolumn(t_database *db, const char *tablename, const char *columnname,
                                   const char *columntype, const char *flags) {
    if (!tablename || !columnname || !columntype) return -1;
    if (!tessel::runtime::isPlainIdentifier(tablename) || !tessel::runtime::isPlainIdentifier(columnname) ||
        !tessel::runtime::isColumnType(columntype) || (flags && !tessel::runtime::isColumnConstraint(flags))) {
        error("DB: refused column %.100s %.100s on table %.100s", columnname, columntype, tablename);
        return -1;
    }
    char sql[DB_QUERY_MAX];
    int n = flags ? std::snprintf(sql, sizeof sql, "ALTER TABLE %s ADD COLUMN %s %s %s", tablename, columnname,
                                  columntype, flags)
                  : std::snprintf(sql, sizeof sql, "ALTER TABLE %s ADD COLUMN %s %s", tablename, columnname,
                                  columntype);
    // snprintf returns the length the whole text would need, so a result of the buffer's size or
    // more means the statement was cut and must not run.
    if (n < 0 || size_t(n) >= sizeof sql) {
        cpost("DB: Query Overrun!\n");
        return -1;
    }
    return runCheckedSilent(db, sql);
}

// The three transaction calls return -1 when the database, the engine or the method is missing,
// and otherwise the engine's own result.
t_max_err db_transaction_start(t_database *db) {
    return db && ready.load(std::memory_order_acquire) && engine.starttransaction ? engine.starttransaction(db) : -1;
}

t_max_err db_transaction_end(t_database *db) {
    return db && ready.load(std::memory_order_acquire) && engine.endtransaction ? engine.endtransaction(db) : -1;
}

t_max_err db_transaction_flush(t_database *db) {
    return db && ready.load(std::memory_order_acquire) && engine.flush ? engine.flush(db) : -1;
}

// An empty query is handed on as a null symbol, the same as no query. *dbview is null unless 0 is
// returned.
t_max_err db_view_create(t_database *db, const char *sql, t_db_view **dbview) {
    if (!dbview) return -1;
    *dbview = nullptr;
    if (!db || !ready.load(std::memory_order_acquire) || !engine.createview) return -1;
    *dbview = engine.createview(db, sql && *sql ? gensym(sql) : nullptr);
    return *dbview ? 0 : -1;
}

// The caller's pointer is cleared and 0 returned even when db is null or the engine has no
// removeview, so the view must not be used after this call.
t_max_err db_view_remove(t_database *db, t_db_view **dbview) {
    if (!dbview) return -1;
    if (db && *dbview && ready.load(std::memory_order_acquire) && engine.removeview) engine.removeview(db, *dbview);
    *dbview = nullptr;
    return 0;
}

// A return of 0 means that the engine was asked, not that there is a result: callers still have to
// test *result for null.
t_max_err db_view_getresult(t_db_view *dbview, t_db_result **result) {
    if (!result) return -1;
    *result = nullptr;
    if (!dbview || !ready.load(std::memory_order_acquire) || !engine.getresult) return -1;
    *result = engine.getresult(dbview, gensym("getresult"));
    return 0;
}

// Goes through the object's attribute instead of a looked-up method, so it does not depend on
// `ready`. A null query sets the empty text.
t_max_err db_view_setquery(t_db_view *dbview, const char *newquery) {
    if (!dbview) return -1;
    return object_attr_setsym(dbview, gensym("query"), gensym(newquery ? newquery : ""));
}

// Null also comes back when there is no result or no engine, so a loop over the records simply
// ends.
char **db_result_nextrecord(t_db_result *result) {
    return haveResultMethods(result) && engine.nextrecord ? engine.nextrecord(result) : nullptr;
}

void db_result_reset(t_db_result *result) {
    if (haveResultMethods(result) && engine.reset) engine.reset(result);
}

void db_result_clear(t_db_result *result) {
    if (haveResultMethods(result) && engine.clear) engine.clear(result);
}

long db_result_numrecords(t_db_result *result) {
    return haveResultMethods(result) && engine.numrecords ? engine.numrecords(result) : 0;
}

long db_result_numfields(t_db_result *result) {
    return haveResultMethods(result) && engine.numfields ? engine.numfields(result) : 0;
}

char *db_result_fieldname(t_db_result *result, long fieldindex) {
    return haveResultMethods(result) && engine.fieldname ? engine.fieldname(result, fieldindex) : nullptr;
}

// The number and date readers below build on this one and turn its null into 0.
char *db_result_string(t_db_result *result, long recordindex, long fieldindex) {
    return haveResultMethods(result) && engine.value ? engine.value(result, recordindex, fieldindex) : nullptr;
}

// Reads a leading number and ignores what follows, so "12abc" gives 12. A null value or a text
// without a number gives 0, which cannot be told from a stored 0.
long db_result_long(t_db_result *result, long recordindex, long fieldindex) {
    const char *text = db_result_string(result, recordindex, fieldindex);
    long v = 0;
    if (text) std::sscanf(text, "%ld", &v);
    return v;
}

float db_result_float(t_db_result *result, long recordindex, long fieldindex) {
    const char *text = db_result_string(result, recordindex, fieldindex);
    float v = 0;
    if (text) std::sscanf(text, "%f", &v);
    return v;
}

// A missing value and a text that is no date both give 0.
t_ptr_uint db_result_datetimeinseconds(t_db_result *result, long recordindex, long fieldindex) {
    const char *text = db_result_string(result, recordindex, fieldindex);
    t_ptr_uint seconds = 0;
    if (text) db_util_stringtodate(text, &seconds);
    return seconds;
}

// The buffer must have room for 32 bytes. A date with a four-digit year takes 19 characters, such
// as "2024-03-05 07:08:09", the form db_util_stringtodate reads back.
long db_util_datetostring(const t_ptr_uint date_seconds, char *string) {
    if (!string) return 0;
    t_datetime d{};
    systime_secondstodate(uint64_t(date_seconds), &d);
    int n = std::snprintf(string, 32, "%4u-%02u-%02u %02u:%02u:%02u", unsigned(d.year), unsigned(d.month),
                          unsigned(d.day), unsigned(d.hour), unsigned(d.minute), unsigned(d.second));
    return n < 0 ? 0 : n;
}

// A text that is no date in that form gives the neutral date 0 and 0, not
// the seconds of year 0 (which lie before 1970 and wrap round).
long db_util_stringtodate(const char *string, t_ptr_uint *date) {
    if (!date) return 0;
    *date = 0;
    if (!string) return 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // All six numbers are required: "2024-03-05" alone reads three and is turned down.
    int read = std::sscanf(string, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    bool isDate = read == 6 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 &&
                  minute >= 0 && minute <= 59 && second >= 0 && second <= 60;
    // *date is already 0 at this point.
    if (!isDate) return 0;
    t_datetime d{};
    d.year = decltype(d.year)(year);
    d.month = decltype(d.month)(month);
    d.day = decltype(d.day)(day);
    d.hour = decltype(d.hour)(hour);
    d.minute = decltype(d.minute)(minute);
    d.second = decltype(d.second)(second);
    *date = t_ptr_uint(systime_datetoseconds(&d));
    // 1 marks a year before 1970; *date has been set in that case too.
    return year < 1970 ? 1 : 0;
}
