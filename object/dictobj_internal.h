// Inside view of named dictionaries: the namespace, the placeholder symbols
// of objects that cannot be named, and the steps the dict objects share
// with the exported dictobj functions.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::object {

t_symbol *dictionaryNamespace();

struct DictobjSymbols {
    t_symbol *dictionary, *atomarray, *string, *other;
};
const DictobjSymbols &dictobjSymbols();

// "obj:dictionary:name" of a registered name (made directly, after an
// error, when the registry cannot give it).
t_symbol *dictionaryReference(t_symbol *name);
// The symbol that stands for an object atom. With registering, an unnamed
// dictionary is first registered under a new unique name.
t_symbol *objectAtomSymbol(t_object *o, bool registering);

// Sends the atoms after the selector (null or "" for none), dictionaries
// replaced by their names: the dict objects' outlet rule.
void dictobjOutletAtoms(t_outlet *out, t_symbol *selector, t_atom_long argc, t_atom *argv);

// While set, the key-path walker posts no error for a missing dictionary
// (the "contains" check). One per thread: a dict object may be asked on
// the scheduler thread while another walks on the main thread.
extern thread_local bool keyParseQuiet;

// The key of a key atom (an integer gives its decimal text), or null.
t_symbol *dictKeySymbol(const t_atom *a);

} // namespace tessel::object
