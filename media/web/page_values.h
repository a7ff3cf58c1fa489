// The conversions between atoms, atom arrays and dictionaries and the
// engine's list and dictionary values (juce::var arrays and objects, see
// browser_engine.h), once for every caller. The page's side of them (script
// values to and from these) lives in the page script (page_script.cpp),
// under the same names.
#pragma once

#include <juce_core/juce_core.h>

#include "tessel/kernel/types.h"

// Atom i goes into list element start + i; the list grows to hold them and
// keeps the elements before start. Integers keep their low 32 bits.
void cefvalue_atomstolist(long count, const t_atom *atoms, juce::var &list, int start);
// Every entry of the dictionary, into a new engine dictionary held in
// `out`. A string entry of the source becomes a symbol there first.
void cefvalue_dictionarytocef(t_dictionary *d, juce::var &out);
void cefvalue_listelementtoatom(const juce::var &list, int index, t_atom *a);
void cefvalue_dictentrytoatom(const juce::var &dict, const juce::Identifier &key, t_atom *a);
// A new block of atoms (sysmem_newptr; null and count 0 for an empty list),
// one per element.
void cefvalue_listtoatoms(const juce::var &list, long *count, t_atom **atoms);
// The same without the first element.
void cefvalue_listtoatoms_skipfirst(const juce::var &list, long *count, t_atom **atoms);
// Frees a block that cefvalue_listtoatoms made, with the dictionaries and
// arrays its atoms hold: what a message's receiver keeps, it copies.
void cefvalue_freeatoms(long count, t_atom *atoms);
// Empties the dictionary, then stores every entry of the engine one.
void cefvalue_ceftodictionary(const juce::var &dict, t_dictionary *d);
