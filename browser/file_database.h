// The file database that the category owners' SQL texts run over, and the
// service that feeds the owners their base queries. The runtime keeps no
// object database of its own (tesseldb_getdb gives none): then no text
// runs, owners answered with SQL list nothing, and owners only learn that
// their base queries are over. A database set here (one a test or a
// database service filled) is used instead. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "tessel/runtime/database.h"

namespace tessel::browser {

// The database used from now on; null goes back to the object database's.
void setFileDatabase(t_database *db);
t_database *fileDatabase();

// The file database a user keeps: the SQLite file "filedatabase.db" in the
// preferences folder, opened once by the first browser window when it is
// there and no other database is in use (it is never made here). It stays
// open to the end of the run.
void openFileDatabase();

// The rows of an owner's text run over the file database, each literal of
// the text bound as a parameter; empty without a database or when the text
// fails.
struct QueryRows {
    std::vector<std::vector<std::string>> texts; // row by row, column by column
    std::vector<std::vector<bool>> present;      // false where a value is NULL
    long columns = 0;
};
QueryRows runOwnerText(const char *sql);

// Brings the owner's base queries up to date before it is asked for rows:
// sends "basequery" with 0, 1, 2 ... until it answers null (at once for an
// owner that has finalized and not gone back to gathering), runs each text
// and hands every row back with "baseresult", then sends "finalize", which
// each owner makes harmless to repeat.
void feedBaseQueries(t_object *owner);

} // namespace tessel::browser
