/* What a database engine plug-in answers. The runtime makes the classes
 * "sqlite", "sqlite_result" and "yaml" by name in the nobox namespace and
 * calls these messages directly (A_CANT) through pointers it looks up once.
 *
 * "sqlite", made with "@db" name, and "@rambased" 0 "@filename" path for a
 * database on a file (in memory otherwise), attribute "log" (1: errors are
 * posted):
 *   execstring(db, sql, t_object **result or null, count, values) -> error
 *       runs the text; the count values (UTF-8 texts) are bound in order to
 *       its "?" parameters; the result of the last statement that gave
 *       rows, or an empty one, goes to *result for the caller to free.
 *   getlastinsertid(db) -> id; starttransaction, endtransaction, flush(db)
 *   createview(db, query symbol or null) -> view; removeview(db, view)
 * a view: attribute "query", getresult(view, symbol "getresult") -> result
 * "sqlite_result": nextrecord -> char ** of the record or null at the end,
 *   reset, clear, numrecords, numfields -> count, fieldnamebyindex(result,
 *   field) -> text, valuebyindex(result, record, field) -> text or null.
 *
 * "yaml", made with no arguments:
 *   dictionary_yamlread(yaml, const char *filename, t_pathid path,
 *                       t_dictionary **out) -> 0 with a new dictionary
 *   dictionary_yamlwrite(yaml, t_dictionary *d, const char *filename,
 *                        t_pathid path) -> 0 */
#ifndef TESSEL_RUNTIME_DATABASE_ENGINE_H
#define TESSEL_RUNTIME_DATABASE_ENGINE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef t_max_err (*t_db_execstring)(t_object *db, const char *sql, t_object **result, t_atom_long count,
                                     const char *const *values);
typedef long (*t_db_getlastinsertid)(t_object *db);
typedef t_max_err (*t_db_dbmethod)(t_object *db);
typedef t_object *(*t_db_createview)(t_object *db, t_symbol *query);
typedef t_max_err (*t_db_removeview)(t_object *db, t_object *view);
typedef t_object *(*t_db_getresult)(t_object *view, t_symbol *s);
typedef char **(*t_db_nextrecord)(t_object *result);
typedef void (*t_db_resultmethod)(t_object *result);
typedef long (*t_db_count)(t_object *result);
typedef char *(*t_db_fieldname)(t_object *result, long field);
typedef char *(*t_db_value)(t_object *result, long record, long field);

typedef t_max_err (*t_yaml_read)(t_object *yaml, const char *filename, t_pathid path, t_dictionary **out);
typedef t_max_err (*t_yaml_write)(t_object *yaml, t_dictionary *d, const char *filename, t_pathid path);

TESSEL_END_DECLS

#endif
