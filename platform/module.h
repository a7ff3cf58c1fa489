// Loading shared modules (plug-ins, the audio engine) at run time.
#pragma once

#include <string>

namespace tessel::platform {

struct Module;

// Loads a module by path; null on failure, with the system's reason in *error.
Module *loadModule(const char *path, std::string *error = nullptr);
void *findSymbol(Module *m, const char *name);
void unloadModule(Module *m);

} // namespace tessel::platform

namespace tessel::platform {

// The handle of the program itself (its executable module).
void *programModule();

} // namespace tessel::platform
