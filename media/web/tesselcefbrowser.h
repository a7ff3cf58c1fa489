// The browser surface class of the "nobox" namespace (tesselcefbrowser.cpp).
#pragma once

namespace tessel::media::web {

void tesselcefbrowser_initclass();

} // namespace tessel::media::web
