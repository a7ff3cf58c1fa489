// Inside view of the about box: where its window goes, the texts it shows,
// and what tests need to find and close it.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::app {

constexpr int kAboutWidth = 492;
constexpr int kAboutHeight = 444;

struct AboutRect {
    int x, y, width, height;
};
// Centred on the display's usable area.
AboutRect aboutRect(int areaX, int areaY, int areaWidth, int areaHeight);

// The identifier of this build, shown in parentheses after the version.
const char *buildIdentifier();
// The program's notice text.
const char *aboutNotice();

// The about box's patcher while it is open, or null.
t_object *aboutPatcher();
// Frees the patcher (its window with it), as closing the window does.
void aboutClose();

} // namespace tessel::app
