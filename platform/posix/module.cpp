// Module loading over dlopen. Modules are loaded with their symbols kept
// local, so two plug-ins may define the same internal names.
#include "platform/module.h"

#include <dlfcn.h>

namespace tessel::platform {

struct Module {
    void *handle;
};

Module *loadModule(const char *path, std::string *error) {
    void *h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        if (error) *error = dlerror();
        return nullptr;
    }
    return new Module{h};
}

void *findSymbol(Module *m, const char *name) { return m ? dlsym(m->handle, name) : nullptr; }

void unloadModule(Module *m) {
    if (!m) return;
    dlclose(m->handle);
    delete m;
}

} // namespace tessel::platform

namespace tessel::platform {

void *programModule() {
    static void *self = dlopen(nullptr, RTLD_LAZY);
    return self;
}

} // namespace tessel::platform
