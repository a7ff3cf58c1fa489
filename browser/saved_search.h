// Running a saved search, the contents of a collection of the kind "query":
// the universal search installs its runner here. Without one a saved search
// finds nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::browser {

// Runs the search text into result: "sqlresult" an atom array of row
// dictionaries with "_filename" and "_path" strings; 0, or -1 with no rows.
using SavedSearchRunner = t_atom_long (*)(const char *text, t_dictionary *result);

// Installs the runner; null uninstalls it.
void setSavedSearchRunner(SavedSearchRunner runner);

// The rows the saved search finds, as (file name, folder) pairs in their
// order; a row without "_filename" is left out.
std::vector<std::pair<std::string, std::string>> savedSearchRows(const char *text);

} // namespace tessel::browser
