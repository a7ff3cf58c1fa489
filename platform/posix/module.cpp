// Module loading over dlopen. Modules are loaded with their symbols kept
// local, so two plug-ins may define the same internal names.
#include "platform/module.h"

#include <dlfcn.h>

namespace tessel::platform {

// A module is the loader's own handle: nothing of ours is allocated for it,
// so a module that is kept loaded without a record (there was no memory
// for one) costs no block of ours.
Module *loadModule(const char *path, std::string *error) {
    void *h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        if (error) *error = dlerror();
        return nullptr;
    }
    return static_cast<Module *>(h);
}

void *findSymbol(Module *m, const char *name) { return m ? dlsym(m, name) : nullptr; }

void unloadModule(Module *m) {
    if (m) dlclose(m);
}

} // namespace tessel::platform

namespace tessel::platform {

void *programModule() {
    static void *self = dlopen(nullptr, RTLD_LAZY);
    return self;
}

} // namespace tessel::platform
