// The database engine behind the runtime's database interface: the classes
// "sqlite" (a database on a file or in memory), "sqlite_view" (a standing
// query) and "sqlite_result" (the rows of a query as texts), over SQLite.
// Values come bound to the statement's parameters; texts are never pasted.
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tessel/tessel.h"
#include "tessel/runtime/database_engine.h"

namespace {

// Set last in ext_main, so a non-null value also means that all three classes are registered.
t_class *databaseClass = nullptr;
t_class *viewClass = nullptr;
t_class *resultClass = nullptr;

// Rows of texts; every cell is malloc'd or null for an SQL NULL.
struct Rows {
    // One name per result column. Each entry of records holds the same number of cells in the same
    // order, so a field index works for both.
    std::vector<char *> names;
    std::vector<std::vector<char *>> records;
    // Index of the record that nextrecord hands out next; it equals the number of records once all
    // have been given.
    size_t cursor = 0;

    // Also the destructor's work. The struct owns raw pointers, so a plain copy would free every
    // cell twice; dbExecString therefore passes its contents on by swapping.
    void clear() {
        for (char *n : names) std::free(n);
        for (auto &r : records)
            for (char *c : r) std::free(c);
        names.clear();
        records.clear();
        cursor = 0;
    }
    ~Rows() { clear(); }
};

struct t_sqlresult {
    t_object ob;
    Rows *rows;
};

struct t_sqldb;

// Owned by the list in its database, and db points back without owning. A view has to go through
// dbRemoveView or dbFree, otherwise the list keeps a dangling pointer.
struct t_sqlview {
    t_object ob;
    t_sqldb *db;
    t_symbol *query;
};

struct t_sqldb {
    t_object ob;
    t_symbol *name;
    // Read together with rambased only while dbNew opens the connection; a later change does not
    // move an open database. In contrast, log is consulted at every report.
    t_symbol *filename;
    int32_t rambased;
    int32_t log;
    sqlite3 *handle;
    bool inTransaction;
    std::vector<t_sqlview *> *views;
};

// The null test keeps an SQL NULL as a null cell, since strdup may not be given a null pointer.
char *copyText(const char *s) { return s ? strdup(s) : nullptr; }

// --- results -------------------------------------------------------------

void *resultNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<t_sqlresult *>(object_alloc(resultClass));
    if (x) x->rows = new Rows;
    return x;
}

void resultFree(t_sqlresult *x) { delete x->rows; }

// The array has no terminator: its length is the number of fields, and a null inside it is an SQL
// NULL. It still belongs to the result and lasts until clear or the result's end.
char **resultNextRecord(t_sqlresult *x) {
    Rows &r = *x->rows;
    if (r.cursor >= r.records.size()) return nullptr;
    return r.records[r.cursor++].data();
}

void resultReset(t_sqlresult *x) { x->rows->cursor = 0; }
void resultClear(t_sqlresult *x) { x->rows->clear(); }
long resultNumRecords(t_sqlresult *x) { return long(x->rows->records.size()); }
long resultNumFields(t_sqlresult *x) { return long(x->rows->names.size()); }

char *resultFieldName(t_sqlresult *x, long field) {
    const Rows &r = *x->rows;
    return field >= 0 && size_t(field) < r.names.size() ? r.names[size_t(field)] : nullptr;
}

// Null stands both for an index out of range and for an SQL NULL; callers tell them apart by
// checking against numrecords and numfields.
char *resultValue(t_sqlresult *x, long record, long field) {
    const Rows &r = *x->rows;
    if (record < 0 || size_t(record) >= r.records.size()) return nullptr;
    const auto &row = r.records[size_t(record)];
    return field >= 0 && size_t(field) < row.size() ? row[size_t(field)] : nullptr;
}

// --- databases -----------------------------------------------------------

void report(t_sqldb *x, const char *sql) {
    // sqlite3_errmsg describes the connection's latest call, so this must run before anything else
    // uses the handle.
    if (x->log) object_error(&x->ob, "%s: %.300s", sqlite3_errmsg(x->handle), sql);
}

// Runs every statement of the text, binding the values in order; the rows
// of the last statement that has columns go to the result.
t_max_err dbExecString(t_sqldb *x, const char *sql, t_object **result, t_atom_long count,
                       const char *const *values) {
    // Cleared first, so every failing return leaves the caller with null and not an old pointer.
    if (result) *result = nullptr;
    if (!x->handle || !sql) return SQLITE_MISUSE;
    Rows rows;
    t_atom_long next = 0;
    const char *tail = sql;
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK && tail && *tail) {
        sqlite3_stmt *stmt = nullptr;
        // Compiles one statement and moves tail just past it, which is how the loop walks through
        // the text.
        rc = sqlite3_prepare_v2(x->handle, tail, -1, &stmt, &tail);
        if (rc != SQLITE_OK) {
            report(x, sql);
            break;
        }
        if (!stmt) break; // only blanks or comments were left
        int params = sqlite3_bind_parameter_count(stmt);
        // Parameters count from 1, values from 0, and next carries on across statements. With
        // "INSERT INTO a VALUES(?); INSERT INTO b VALUES(?,?)" the first takes values[0] and the
        // second values[1] and values[2], so count must be 3.
        for (int i = 1; i <= params && rc == SQLITE_OK; ++i) {
            if (next >= count) rc = SQLITE_RANGE;
            else rc = sqlite3_bind_text(stmt, i, values[next++], -1, SQLITE_TRANSIENT);
        }
        int columns = sqlite3_column_count(stmt);
        if (rc == SQLITE_OK && columns > 0) {
            // Only a statement with columns replaces the rows kept so far: "SELECT x FROM t;
            // DELETE FROM t" still returns what the SELECT found.
            rows.clear();
            for (int c = 0; c < columns; ++c) rows.names.push_back(copyText(sqlite3_column_name(stmt, c)));
        }
        while (rc == SQLITE_OK) {
            int step = sqlite3_step(stmt);
            if (step == SQLITE_DONE) break;
            if (step != SQLITE_ROW) {
                rc = step;
                break;
            }
            std::vector<char *> record;
            // SQLite's text pointer is good only until the next step or finalize, hence a copy of
            // each cell.
            for (int c = 0; c < columns; ++c)
                record.push_back(copyText(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
            rows.records.push_back(std::move(record));
        }
        // Comes before sqlite3_finalize, which is itself a call on the connection. The finalize
        // then runs on success and failure alike, so no statement is left open.
        if (rc != SQLITE_OK) report(x, sql);
        sqlite3_finalize(stmt);
    }
    if (rc == SQLITE_OK && next != count) {
        rc = SQLITE_RANGE; // more values than the text has parameters
        if (x->log) object_error(&x->ob, "%lld values for %lld parameters: %.300s", (long long)count,
                                 (long long)next, sql);
    }
    // A successful text without columns still yields a result object, with no fields and no
    // records. The swap hands over the cells, and the local Rows then frees only the empty vectors
    // it got in exchange.
    if (result && rc == SQLITE_OK) {
        auto *r = static_cast<t_sqlresult *>(object_new_typed(gensym("nobox"), gensym("sqlite_result"), 0, nullptr));
        if (r) {
            std::swap(r->rows->names, rows.names);
            std::swap(r->rows->records, rows.records);
        }
        *result = r ? &r->ob : nullptr;
    }
    return rc;
}

long dbLastInsertId(t_sqldb *x) { return x->handle ? long(sqlite3_last_insert_rowid(x->handle)) : 0; }

t_max_err dbExec(t_sqldb *x, const char *sql) {
    int rc = sqlite3_exec(x->handle, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) report(x, sql);
    return rc;
}

t_max_err dbStartTransaction(t_sqldb *x) {
    // Starts are not counted: after two starts, the first end commits and the second does nothing.
    if (x->inTransaction) return 0;
    t_max_err rc = dbExec(x, "BEGIN");
    x->inTransaction = rc == SQLITE_OK;
    return rc;
}

t_max_err dbEndTransaction(t_sqldb *x) {
    if (!x->inTransaction) return 0;
    x->inTransaction = false;
    return dbExec(x, "COMMIT");
}

// What the open transaction holds is written, and a new one begins.
t_max_err dbFlush(t_sqldb *x) {
    // Outside a transaction SQLite commits each statement by itself, so nothing is waiting to be
    // written.
    if (!x->inTransaction) return 0;
    t_max_err rc = dbEndTransaction(x);
    return rc == SQLITE_OK ? dbStartTransaction(x) : rc;
}

t_object *dbCreateView(t_sqldb *x, t_symbol *query) {
    auto *v = static_cast<t_sqlview *>(object_alloc(viewClass));
    if (!v) return nullptr;
    v->db = x;
    v->query = query ? query : gensym("");
    x->views->push_back(v);
    return &v->ob;
}

t_max_err dbRemoveView(t_sqldb *x, t_object *view) {
    auto &views = *x->views;
    for (auto it = views.begin(); it != views.end(); ++it) {
        // Compares addresses before touching the view, so a pointer that is not in this database's
        // list is left alone and gives -1. The return must follow the erase, which invalidates the
        // iterator.
        if (&(*it)->ob == view) {
            views.erase(it);
            object_free(view);
            return 0;
        }
    }
    return -1;
}

void *dbNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<t_sqldb *>(object_alloc(databaseClass));
    if (!x) return nullptr;
    x->views = new std::vector<t_sqlview *>;
    // Defaults come before attr_args_process so that creation arguments can override them.
    x->log = 1;
    x->rambased = 1;
    x->name = gensym("");
    x->filename = gensym("");
    attr_args_process(x, int16_t(argc), argv);
    // A file needs both rambased 0 and a filename. With a filename but rambased left at 1, the
    // database is opened in memory.
    bool onFile = !x->rambased && x->filename && *x->filename->s_name;
    const char *where = onFile ? x->filename->s_name : ":memory:";
    int rc = sqlite3_open_v2(where, &x->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    // SQLite usually hands back a handle even when opening fails. It supplies the message here,
    // and object_free leads to dbFree, which closes it.
    if (rc != SQLITE_OK) {
        object_error(&x->ob, "cannot open database %s: %s", where, x->handle ? sqlite3_errmsg(x->handle) : "");
        object_free(x);
        return nullptr;
    }
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(x->handle, 2000);
    return x;
}

void dbFree(t_sqldb *x) {
    if (x->views) {
        for (t_sqlview *v : *x->views) object_free(v);
        delete x->views;
    }
    if (x->handle) {
        // Closing with a transaction open would roll it back, so its changes are committed first.
        if (x->inTransaction) sqlite3_exec(x->handle, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(x->handle);
    }
}

// --- views ---------------------------------------------------------------

t_object *viewGetResult(t_sqlview *v, t_symbol *) {
    t_object *result = nullptr;
    // The query runs afresh on each call, so the rows are current. No values are passed: a query
    // with a parameter fails with SQLITE_RANGE and the result stays null.
    if (v->db && v->query && *v->query->s_name) dbExecString(v->db, v->query->s_name, &result, 0, nullptr);
    return result;
}

// The cast drops the parameter list, so the compiler cannot check that a caller's arguments fit
// the function. Changing a signature means changing its callers too.
template <typename F> method m(F f) { return reinterpret_cast<method>(f); }

void addAttr(t_class *c, const char *name, const char *type, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, int32_t(offset)));
}

} // namespace

extern "C" TESSEL_API void ext_main(void *) {
    if (databaseClass) return;
    // dbExecString creates results by this class name and "nobox", so the texts must agree in both
    // places.
    t_class *r = class_new("sqlite_result", m(resultNew), m(resultFree), int32_t(sizeof(t_sqlresult)), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(r, m(resultNextRecord), "nextrecord", ATOMTYPE_CANT, 0);
    class_addmethod(r, m(resultReset), "reset", ATOMTYPE_CANT, 0);
    class_addmethod(r, m(resultClear), "clear", ATOMTYPE_CANT, 0);
    class_addmethod(r, m(resultNumRecords), "numrecords", ATOMTYPE_CANT, 0);
    class_addmethod(r, m(resultNumFields), "numfields", ATOMTYPE_CANT, 0);
    class_addmethod(r, m(resultFieldName), "fieldnamebyindex", ATOMTYPE_CANT, 0);
    class_addmethod(r, m(resultValue), "valuebyindex", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), r);
    resultClass = r;

    // Has no constructor: dbCreateView allocates views from viewClass and fills in the fields
    // itself.
    t_class *v = class_new("sqlite_view", nullptr, nullptr, int32_t(sizeof(t_sqlview)), nullptr, 0);
    class_addmethod(v, m(viewGetResult), "getresult", ATOMTYPE_CANT, 0);
    addAttr(v, "query", "symbol", offsetof(t_sqlview, query));
    class_register(gensym("nobox"), v);
    viewClass = v;

    t_class *d = class_new("sqlite", m(dbNew), m(dbFree), int32_t(sizeof(t_sqldb)), nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(d, m(dbExecString), "execstring", ATOMTYPE_CANT, 0);
    class_addmethod(d, m(dbLastInsertId), "getlastinsertid", ATOMTYPE_CANT, 0);
    class_addmethod(d, m(dbStartTransaction), "starttransaction", ATOMTYPE_CANT, 0);
    class_addmethod(d, m(dbEndTransaction), "endtransaction", ATOMTYPE_CANT, 0);
    class_addmethod(d, m(dbFlush), "flush", ATOMTYPE_CANT, 0);
    class_addmethod(d, m(dbCreateView), "createview", ATOMTYPE_CANT, 0);
    class_addmethod(d, m(dbRemoveView), "removeview", ATOMTYPE_CANT, 0);
    addAttr(d, "db", "symbol", offsetof(t_sqldb, name));
    addAttr(d, "filename", "symbol", offsetof(t_sqldb, filename));
    addAttr(d, "rambased", "long", offsetof(t_sqldb, rambased));
    addAttr(d, "log", "long", offsetof(t_sqldb, log));
    class_register(gensym("nobox"), d);
    databaseClass = d;
}
