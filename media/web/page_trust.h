// Which pages may talk to the runtime. A page is trusted when it is a file
// of a folder of the search path or of an open container's temporary
// folder (where its pages are copied): only such pages get the `tessel` object and reach their view's
// owner through the custom schemes. Remote pages, and files elsewhere, are
// shown but cannot reach the runtime. Main thread.
#pragma once

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::media::web {

// The search path's folders and the open containers' temporary folders,
// as absolute paths without links.
std::vector<std::string> trustedFolders();
// True for a "file://" address of a file that lies directly in one of the
// folders (after links and ".." are resolved).
bool pageIsTrusted(const std::string &url, const std::vector<std::string> &folders);
bool pageIsTrusted(const std::string &url);
// True for the selectors a page may send the global `tessel` object through
// a "tessel:" address.
bool tesselSchemeSelectorAllowed(t_symbol *selector);

} // namespace tessel::media::web
