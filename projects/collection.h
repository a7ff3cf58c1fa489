// Collections: named lists of files ("filelist") or saved searches
// ("query"), objects of the nobox class "collection" that answer "getname",
// "gettype" and "getcontents". They come from the user's "collections"
// folder (files ".tesselcoll"), the packages' "collections" folders and the
// factory list "factory_content.json" of the "interfaces" folder. A
// collection file is JSON: {"collection": {"name": ..., "type": "filelist"
// or "query", "contents": [file names, or the search text's atoms]}}.
// Collection objects live until the program ends. Main thread only.
#pragma once

#include "browser/collection_services.h"
#include "tessel/kernel/types.h"

namespace tessel::projects {

// The sources of collection_getallnames, as flag bits.
using browser::kFactoryCollections;
using browser::kPackageCollections;
using browser::kUserCollections;

// A new user collection of the type ("filelist" or "query"), not yet in
// the collections folder; null for a name that cannot name a file (empty,
// ".", "..", or holding "/" or "\").
t_object *collection_new(t_symbol *name, t_symbol *type);
// Adds a file name to a file list (once); -1 for another type.
t_max_err collection_addfile(t_object *collection, const char *filename);
// Sets a saved search's text; -1 for another type.
t_max_err collection_setquery(t_object *collection, const char *text);
// Writes a user collection to "<name>.tesselcoll" in the user's
// "collections" folder (made when missing) and tells the collection
// manager "modified"; the file error, or -1 for a package or factory one.
t_max_err collection_write(t_object *collection);
// Deletes a user collection's file and tells the collection manager
// "delete"; afterwards the collection is found no more.
t_max_err collection_deletefile(t_object *collection);

// A new dictionary keyed by the file names the collection holds, each with
// the value 1: its file list, or the file names its saved search finds.
t_max_err collection_contents_todictionary(t_object *collection, t_dictionary **contents);
// The collection of that name among the user's, the packages' and the
// factory's collections (in that order), read again from their files.
t_object *collection_findbyname(t_symbol *name);
// A new atom array of the names of the collections of the flagged sources,
// each once; -1 with null when there are none.
t_max_err collection_getallnames(t_atomarray **names, t_atom_long flags);

// Registers "collection" and "collectionmanager" and makes the collection
// manager, bound to "##collectionmanager##", once.
void collection_initclasses();
// Makes these the collections the browsers ask (browser/collection_services.h).
void collection_installservices();

} // namespace tessel::projects
