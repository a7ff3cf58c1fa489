// The inside of start-up's private fonts: installing the font files of any
// folder, which start-up does for the application's "fonts" folder.
#pragma once

#include <string>

namespace tessel::app {

// Makes every font file of the folder available to this process only, to
// fontconfig and to the toolkit's font list; the quit task removes them
// from fontconfig again.
void installFontsFrom(const std::string &folder);

} // namespace tessel::app
