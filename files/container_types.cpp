// The file-type questions of the container code in their first form: no
// suffix is registered and no kind is known yet, so entries made from data
// have no type and no entry counts as a script.
#include "files/container_types.h"

namespace tessel::files {

t_fourcc entryTypeForName(const char *) { return 0; }

t_symbol *entryKind(const char *, t_fourcc) { return nullptr; }

} // namespace tessel::files
