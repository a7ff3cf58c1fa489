// The file-name table in its first form: empty, so applying its aliases to
// a loaded file adds none.
#include "files/name_table.h"

namespace tessel::files {

void nametab_applyaliases(t_symbol *) {}

} // namespace tessel::files
