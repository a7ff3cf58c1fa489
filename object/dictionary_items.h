// Reading an array of dictionaries one item at a time, as the patcher
// reader reads its boxes and cords. The items of a read document are
// records until someone asks for them; a reader that goes item by item
// makes only the dictionary it wants inside each item (a box's "box", a
// cord's "patchline"), when it reaches that item, and the item itself
// stays a record. What anyone else asks of the document answers as before.
#pragma once

#include "tessel/kernel/types.h"
#include "tessel/object/dictionary.h"

namespace tessel::object {

// The atoms of the array under key (a compact array or an atom array), as
// dictionary_getatoms hands them out (string atoms become symbols), except
// that items still kept as records stay records. False when the key holds
// no array, or an empty one. The atoms are the entry's own, valid while the
// entry holds the same value.
bool dictionaryArrayItems(t_dictionary *d, t_symbol *key, t_atom_long *count, t_atom **items);

// Whether an atom of such an array is a dictionary: a record, or a live
// dictionary object.
bool itemIsDictionary(const t_atom *item);

// For an item that is a record: the dictionary it holds under key, made of
// its record the first time and kept in the record's place (owned by the
// item, so a later reader of the same document finds the same dictionary,
// and the item made a dictionary later holds it), the item left a record.
// Null when the item is not a record, or holds no dictionary under key
// (nothing is changed then). owner is the dictionary whose array holds the
// item; its operation lock is taken.
t_dictionary *recordItemDictionary(t_dictionary *owner, t_atom *item, t_symbol *key);

// For an item that is a record holding under key a record no reader has made
// a dictionary yet, whose entries are exactly the given keys (in any order),
// each an array of exactly that many plain atoms (numbers, strings): the
// atoms, key after key, into out, with the strings as symbols (as
// dictionary_getatoms_ext with conversion hands them out). Nothing is made
// and the item stays as it was. False for any other item, out then
// untouched: the caller reads it as a dictionary. owner is the dictionary
// whose array holds the item; its operation lock is taken. symbolOf, when
// given, turns each string into its symbol in gensym's place (with context
// and the string's position in out): it must answer what gensym would, and
// may find it without the symbol table; it is called under owner's lock.
using ItemSymbolOf = t_symbol *(*)(void *context, const char *text, int32_t position);
bool recordItemArrays(t_dictionary *owner, const t_atom *item, t_symbol *key, t_symbol *const *keys,
                      const int32_t *counts, int32_t keyCount, t_atom *out, ItemSymbolOf symbolOf = nullptr,
                      void *context = nullptr);

// Reading ahead of recordItemDictionary on a later item, in two steps: the
// item's record (step 0), then, once that has come in, the record under key
// inside it and what its entries hold (step 1). Changes nothing.
void recordItemPrefetch(t_dictionary *owner, const t_atom *item, t_symbol *key, int step);

// The item as a dictionary object: a record becomes its dictionary in
// place, as when the whole array is asked for. Null for an item that is no
// dictionary, or when it cannot be made.
t_dictionary *itemAsDictionary(t_dictionary *owner, t_atom *item);

} // namespace tessel::object
