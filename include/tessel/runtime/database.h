/* The database interface: SQL databases, their query results and standing
 * views, reached through the outside object classes "sqlite" and
 * "sqlite_result" that the runtime only creates by name; the date texts of
 * the database; the YAML bridge and the object-database entry points. */
#ifndef TESSEL_RUNTIME_DATABASE_H
#define TESSEL_RUNTIME_DATABASE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef t_object t_database;
typedef t_object t_db_result;
typedef t_object t_db_view;

/* Query texts, formatted, hold at most this many bytes with their NUL. */
#define DB_QUERY_MAX 4096

/* Databases. db_open frees what *db holds, then makes a database named name
 * on the file at path, or in memory for a null path: 0, or -1 with *db
 * null. db_close frees it and clears the variable. */
TESSEL_API t_max_err db_open(t_symbol *dbname, const char *fullpath, t_database **db);
TESSEL_API t_max_err db_close(t_database **db);

/* Queries in the printf form. Values never become SQL text: a quoted
 * literal that holds conversions is formatted and passed to the engine as a
 * bound parameter; unquoted text conversions stand for names and must be
 * plain identifiers (letters, digits, "_", not starting with a digit);
 * numbers are written in place. A formatted text that does not fit
 * DB_QUERY_MAX is refused (-1). A null database returns 0. *result, when
 * asked for, belongs to the caller (object_free). */
TESSEL_API t_max_err db_query(t_database *db, t_db_result **result, const char *fmt, ...) TESSEL_PRINTF(3, 4);
/* As db_query with the database's "log" attribute at 0 for the call. */
TESSEL_API t_max_err db_query_silent(t_database *db, t_db_result **result, const char *fmt, ...)
    TESSEL_PRINTF(3, 4);
/* The text as it stands; -1 for a null database. */
TESSEL_API t_max_err db_query_direct(t_database *db, t_db_result **result, const char *sql);
/* One whole statement written as SQL text, run with each single-quoted
 * literal bound as a parameter (its doubled quotes made single), so a value
 * that a caller quoted reaches the engine as data whatever it holds. A text
 * with a second statement, a comment or an unterminated literal is refused
 * (-1). A null database returns 0. */
TESSEL_API t_max_err db_query_literals(t_database *db, t_db_result **result, const char *sql);
TESSEL_API t_max_err db_query_getlastinsertid(t_database *db, int32_t *id);
/* "CREATE TABLE IF NOT EXISTS name ( singular_id INTEGER PRIMARY KEY NOT
 * NULL )", the singular being the name without a final "s". */
TESSEL_API t_max_err db_query_table_new(t_database *db, const char *tablename);
TESSEL_API t_max_err db_query_table_addcolumn(t_database *db, const char *tablename, const char *columnname,
                                              const char *columntype, const char *flags);

TESSEL_API t_max_err db_transaction_start(t_database *db);
TESSEL_API t_max_err db_transaction_end(t_database *db);
TESSEL_API t_max_err db_transaction_flush(t_database *db);

/* Views: standing queries whose result is read again on demand. */
TESSEL_API t_max_err db_view_create(t_database *db, const char *sql, t_db_view **dbview);
TESSEL_API t_max_err db_view_remove(t_database *db, t_db_view **dbview);
TESSEL_API t_max_err db_view_getresult(t_db_view *dbview, t_db_result **result);
TESSEL_API t_max_err db_view_setquery(t_db_view *dbview, const char *newquery);

/* Results: records and fields by 0-based index; texts belong to the result
 * and are null for a missing value. */
TESSEL_API char **db_result_nextrecord(t_db_result *result);
TESSEL_API void db_result_reset(t_db_result *result);
TESSEL_API void db_result_clear(t_db_result *result);
TESSEL_API long db_result_numrecords(t_db_result *result);
TESSEL_API long db_result_numfields(t_db_result *result);
TESSEL_API char *db_result_fieldname(t_db_result *result, long fieldindex);
TESSEL_API char *db_result_string(t_db_result *result, long recordindex, long fieldindex);
TESSEL_API long db_result_long(t_db_result *result, long recordindex, long fieldindex);
TESSEL_API float db_result_float(t_db_result *result, long recordindex, long fieldindex);
TESSEL_API t_ptr_uint db_result_datetimeinseconds(t_db_result *result, long recordindex, long fieldindex);

/* Date texts "YYYY-MM-DD hh:mm:ss" of the local date-seconds (from
 * 1904-01-01). datetostring writes at most 32 bytes and returns the length;
 * stringtodate returns 1 for a date before 1970, else 0. */
TESSEL_API long db_util_datetostring(const t_ptr_uint date_seconds, char *string);
TESSEL_API long db_util_stringtodate(const char *string, t_ptr_uint *date);

/* The YAML bridge's engine, made on first use (again after a failure). */
TESSEL_API void yamlbridge_init(void);

/* The object database, which this system does not keep: these do nothing. */
TESSEL_API t_atom_long tesseldb_getstate(void);
TESSEL_API t_database *tesseldb_getdb(void);
TESSEL_API t_atom_long tesseldb_search(t_symbol *query, t_db_result **result);
TESSEL_API t_atom_long tesseldb_search_sprintf(t_db_result **result, const char *fmt, ...) TESSEL_PRINTF(2, 3);
TESSEL_API void tesseldb_tag(t_symbol *name, t_symbol *tag);
TESSEL_API void tesseldb_filter(t_symbol *filter);
/* Builds the enumeration query of a folder and drops it: nothing is found.
 * filter(folder) may give a string object with a further condition;
 * typelist is a counted list of four-character codes or null. */
typedef t_object *(*t_tesseldb_filterproc)(t_symbol *folder);
TESSEL_API void tesseldb_enumfolder(t_pathid path, t_tesseldb_filterproc filter, const t_fourcc *typelist,
                                    int32_t typecount);

TESSEL_END_DECLS

#endif
