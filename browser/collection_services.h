// What the browsers ask of the collections, which the projects layer above
// keeps: it installs these at start-up. Without them there are no
// collections.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::browser {

// Sources of collection names, as flag bits.
enum CollectionSource { kUserCollections = 1, kFactoryCollections = 2, kPackageCollections = 4 };

struct CollectionServices {
    // A new atom array of the name symbols of the collections of the
    // sources; -1 (and null) when there are none.
    t_max_err (*getAllNames)(t_atomarray **names, t_atom_long flags) = nullptr;
    // The collection object of that name (user, then package, then factory
    // collections), or null.
    t_object *(*findByName)(t_symbol *name) = nullptr;
    // A new dictionary keyed by the file names the collection holds (each
    // with the value 1); -1 for no collection.
    t_max_err (*contentsToDictionary)(t_object *collection, t_dictionary **contents) = nullptr;
};

// Installs the functions (copied); null uninstalls them.
void installCollectionServices(const CollectionServices *services);
const CollectionServices &collectionServices();

} // namespace tessel::browser
