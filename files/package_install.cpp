// Installing, removing and the pending queue of packages.
#include "files/package_install_internal.h"

namespace tessel::files {
namespace {
bool atStartup = false;
}
bool installingAtStartup() { return atStartup; }
} // namespace tessel::files

t_atom_long packages_remove(const char *) { return -1; }
t_atom_long packages_installarchive(const char *, t_pathid, t_atom_long, t_atom_long) { return -1; }
void packages_installpending(void) {}
