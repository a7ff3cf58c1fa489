// Inside view of file lookup: the pieces the path cache's stand-in, the
// plug-in loader and the class search share, and the exhaustive switch.
#pragma once

#include <functional>

#include "files/container_entries.h"
#include "files/path_lists_internal.h"
#include "tessel/files/locatefile.h"

namespace tessel::files {


// The first node of the list holding the exact name with an acceptable type.
bool findInList(const t_pathnode *list, const char *name, const t_fourcc *types, int16_t count, t_pathid *path,
                t_fourcc *type);
// Suffix completion in a list: the first candidate (name + a suffix of a
// requested type) that exists in a node, whatever its type; the name
// buffer becomes the candidate.
bool completeInList(const t_pathnode *list, char *name, const t_fourcc *types, int16_t count, t_pathid *path,
                    t_fourcc *type);
// Calls fn with each completion candidate of the name in order until it
// returns true; false at once when the name already ends in a suffix of
// one of the types.
bool forEachCompletion(const char *name, const t_fourcc *types, int16_t count,
                       const std::function<bool(const char *candidate)> &fn);

// Copies a name into a name buffer of MAX_PATH_CHARS bytes, cut to fit;
// the two may overlap.
void copyName(char *dst, const char *src);

// Exhaustive mode: the search list itself is walked after the path cache.
void setExhaustiveLookup(bool on);
bool exhaustiveLookup();

// Binds the published lookup symbols.
void publishLookupSymbols();

} // namespace tessel::files
