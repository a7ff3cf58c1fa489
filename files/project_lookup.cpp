/*
 * Passes project questions from file lookup to functions installed at run time, reached through
 * one atomic pointer that is null while none are installed.
 */
#include "files/project_lookup.h"

#include <atomic>

#include "tessel/files/locatefile.h"

namespace tessel::files {
namespace {

std::atomic<const ProjectLookup *> installedLookup{nullptr};

} // namespace

void installProjectLookup(const ProjectLookup *functions) {
    static ProjectLookup copy;
    if (!functions) {
        installedLookup.store(nullptr, std::memory_order_release);
        return;
    }
    // Filled before the pointer is published, so a reader that sees the pointer sees the whole
    // table. Installing again overwrites the same storage and must not overlap with readers.
    copy = *functions;
    installedLookup.store(&copy, std::memory_order_release);
}

t_object *currentProject() {
    const ProjectLookup *l = installedLookup.load(std::memory_order_acquire);
    return l && l->current ? l->current() : nullptr;
}

int16_t projectLocateFile(t_object *project, char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                          int16_t count, int32_t flags) {
    const ProjectLookup *l = installedLookup.load(std::memory_order_acquire);
    if (l && l->locateFile) return l->locateFile(project, name, path, type, types, count, flags);
    return locatefile_pathlists(name, path, type, types, count, flags | LOCATEFILE_NODEFAULTLIST);
}

} // namespace tessel::files
