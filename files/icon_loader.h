// How the file kinds get their icons: the image reader of the graphics
// layer, installed before the first start-up step. With none installed a
// file kind has no icon.
#pragma once

#include "tessel/files/fileformat.h"

namespace tessel::files {

// An image surface read from the file in the folder, or null.
using IconLoader = t_jsurface *(*)(const char *filename, t_pathid folder);

void installIconLoader(IconLoader loader);
IconLoader iconLoader();

} // namespace tessel::files
