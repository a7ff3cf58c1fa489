// How completion candidates are put in order: a name equal to the typed
// word first, then what the user typed before, then names that begin with
// the word (the preferred names of "winners.json" before the others), then
// the rest. The preferred names are read once per run from the interfaces
// folder. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::dataview {

// Orders the names in place for the typed pattern. The history table, or
// null, maps a name to the number the user's history gives it (higher
// first); the winners table, or null, holds the preferred names.
void rankCompletionNames(const char *pattern, t_symbol **names, t_atom_long count, t_hashtab *history,
                         t_hashtab *winners);
// The same with the run's winners table.
void autocompletion_ranknames(const char *pattern, t_symbol **names, t_atom_long count, t_hashtab *history);

// The preferred names of a dictionary of groups, each group's "winners"
// entered with the value 1: a new table (10 slots, plain data) the caller
// owns.
t_hashtab *autocompletion_winnersfromdictionary(t_dictionary *d);
// Reads "winners.json" of the interfaces folder into the run's table,
// while there is none yet; a missing folder or file leaves it for the next
// call.
void autocompletion_readwinners();
// The run's table, or null while none was read.
t_hashtab *autocompletion_winners();

} // namespace tessel::dataview
