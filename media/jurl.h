// The URL request and interprocess connection classes of the "nobox"
// namespace (jurl.cpp, ipcwrapper.cpp).
#pragma once

namespace tessel::media {

void jurl_initclass();
// Registers "ipcwrapper", then "jurl".
void ipcwrapper_initclass();

} // namespace tessel::media
