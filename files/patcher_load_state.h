// Inside view of the patcher loader: the process-wide load state that the
// loaders, the object maker and the text editor read. Main thread only,
// without locks: loads nest only through recursion on that thread.
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::files {

struct PatcherLoadState {
    bool inLoad = false;        // from the start of a top-level load to its end
    t_atom_long suspended = 0;  // loadbang_suspend minus loadbang_resume
    bool containerLoad = false; // a file of a container volume is being read
    std::vector<t_symbol *> loadingNames; // files being loaded, innermost last
    int patcherFileDepth = 0;             // jpatcher_load_namespace calls running
    t_hashtab *dictionaryCache = nullptr; // "name+path" -> parsed dictionary, outermost load only
    t_atom_long instanceCounter = 1000; // "#0" of the next abstraction
};

PatcherLoadState &patcherLoadState();

// Whether a block could not be had since the outermost load in progress
// began (the kernel's out-of-memory flag, cleared as a top-level load
// begins): what a load made while it is set may miss a part, so it is
// refused. False outside a load.
bool loadRanOutOfMemory();

// The ten arguments of an abstraction or an intload: the next instance
// number, then up to nine of the caller's atoms, the rest the long 0.
void instanceArguments(int16_t argc, const t_atom *argv, t_atom *out);

// The first 256 bytes of the file hold the word "patcher" in double quotes.
bool isPatcherFile(const char *name, t_pathid path);

// The text editor's way of opening a file, or null while its class is not
// loaded or does not open files.
using TextFileOpener = void (*)(const char *name, t_pathid path);
TextFileOpener textFileOpener();

// Installs the loader as the container's way to load its entries.
void patcherLoaderInit();

} // namespace tessel::files

// The members of the loading family that other layers call from inside.
t_object *fileload_defaultpath(const char *name, t_pathid path, t_fourcc type);
t_object *fileload_reuse(const char *name, t_pathid path, t_fourcc type, int16_t reuse);
t_object *nameload_bytypes(const char *name, int16_t reuse);
t_object *patcher_findopen(const char *name, t_pathid path);
int16_t startupfile_loadpatcher(const char *name, t_pathid path, t_fourcc type);
