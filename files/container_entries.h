// Inside view of entry lookup: the helpers the hook of file lookup and the
// plug-in loader share with the exported finders.
#pragma once

#include "files/container_record.h"

namespace tessel::files {

// Whether the type is one of the list's (any type when count <= 0).
bool typeListed(t_fourcc type, const t_fourcc *types, int16_t count);
// The first visible entry of the lower-cased name (of type 'ts64' only,
// with pluginsOnly); with a null name the first visible entry flagged main.
t_xpcentry *findVisible(t_xpcoll *x, t_symbol *lowercased, bool pluginsOnly);

// The whole entry (as its file reads, so after any decryptor) in a new
// handle, or null.
t_handle readEntryBytes(t_xpcoll *x, t_xpcentry *e);

} // namespace tessel::files
