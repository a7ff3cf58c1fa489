// What the file layer asks of the patcher model above it: dictionaries read
// from and written to JSON files (the file road of every patcher, which the
// application's preference files share), the few facts of a loaded patcher
// that loading reports or sets, and the walk over the open patchers. The
// patcher model installs these before the first start-up step; main thread
// only, like loading.
//
// With nothing installed (or a function left null) no dictionary file is
// read (-1, no dictionary) or written (-1), nothing counts as a patcher, a
// title is not set and no patcher is visited.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

struct PatcherModel {
    // dictionary_read and dictionary_write.
    t_max_err (*readDictionary)(const char *filename, t_pathid path, t_dictionary **d) = nullptr;
    t_max_err (*writeDictionary)(t_dictionary *d, const char *filename, t_pathid path) = nullptr;
    // dictionary_write leaving a file that already holds the text as it is.
    t_max_err (*writeDictionaryUnlessHeld)(t_dictionary *d, const char *filename, t_pathid path) = nullptr;
    bool (*isPatcher)(t_object *x) = nullptr;
    t_atom_long (*boxCount)(t_object *patcher) = nullptr;
    t_atom_long (*cordCount)(t_object *patcher) = nullptr;
    t_max_err (*setTitle)(t_object *patcher, t_symbol *title) = nullptr;
    // Visits every patcher reachable from the windows until fn answers
    // non-zero (patcher_eachdo).
    void (*eachPatcher)(t_atom_long (*fn)(t_object *patcher, void *arg), void *arg) = nullptr;
};

// Installs the functions (copied); null uninstalls them.
void installPatcherModel(const PatcherModel *functions);
// What is installed; every function pointer may be null.
const PatcherModel &patcherModel();

// The installed functions with their stand-ins.
t_max_err readDictionaryFile(const char *filename, t_pathid path, t_dictionary **d);
t_max_err writeDictionaryFile(t_dictionary *d, const char *filename, t_pathid path);
// The same, but a file already holding the text is left as it is (without
// that function: the plain write).
t_max_err writeDictionaryFileUnlessHeld(t_dictionary *d, const char *filename, t_pathid path);
bool isPatcherObject(t_object *x);

} // namespace tessel::files
