// The file-type questions of the container code, answered by the file-type
// table and the file kinds: entries made from data take the type of their
// name's suffix, and the copy-out passes ask an entry's kind.
#include "files/container_types.h"

#include "tessel/files/fileformat.h"

namespace tessel::files {

t_fourcc entryTypeForName(const char *name) {
    t_fourcc type = 0;
    if (name) fileformat_typeforsuffix(name, &type);
    return type;
}

t_symbol *entryKind(const char *name, t_fourcc type) {
    t_symbol *kind = nullptr;
    if (filekind_forname(name, type, &kind) != 0 || !kind || !kind->s_name[0]) return nullptr;
    return kind;
}

} // namespace tessel::files
