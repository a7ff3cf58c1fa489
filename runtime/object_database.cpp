// The object database's entry points. This system keeps no object database:
// the calls answer "nothing here", and enumerating a folder builds its query
// and drops it, so callers find no files through it.
#include <string>

#include "runtime/path_services.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/database.h"

t_atom_long tesseldb_getstate(void) { return -1; }
t_database *tesseldb_getdb(void) { return nullptr; }

t_atom_long tesseldb_search(t_symbol *, t_db_result **result) {
    if (result) *result = nullptr;
    return -1;
}

t_atom_long tesseldb_search_sprintf(t_db_result **result, const char *, ...) {
    if (result) *result = nullptr;
    return -1;
}

void tesseldb_tag(t_symbol *, t_symbol *) {}
void tesseldb_filter(t_symbol *) {}

namespace {

std::string fourccText(t_fourcc code) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += char((code >> shift) & 0xFF);
    return s;
}

} // namespace

void tesseldb_enumfolder(t_pathid path, t_tesseldb_filterproc filter, const t_fourcc *typelist, int32_t typecount) {
    char folder[tessel::runtime::kPathChars] = "";
    char anystyle[tessel::runtime::kPathChars] = "";
    if (tessel::runtime::pathFolderText(path, folder) != 0) folder[0] = 0;
    tessel::runtime::pathToAnyStyle(folder, anystyle);
    std::string query = "SELECT DISTINCT _filename, _type FROM _things WHERE _status = '' AND _path = \"";
    query += anystyle;
    query += '"';
    if (typelist && typecount > 0) {
        query += " AND _type IN (";
        for (int32_t i = 0; i < typecount; ++i) {
            if (i) query += ',';
            query += '\'' + fourccText(typelist[i]) + '\'';
        }
        query += ')';
    } else if (filter) {
        if (t_object *extra = filter(gensym(anystyle))) {
            if (object_classname(extra) == gensym("string")) {
                query += " AND (";
                query += string_getptr(reinterpret_cast<t_string *>(extra));
                query += ')';
            }
        }
    }
    query += " ORDER BY _filename";
    // Never run: there is no object database to ask.
}
