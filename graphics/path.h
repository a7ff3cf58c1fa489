// The path record handed out by the drawing interface: a separately
// allocated toolkit path, owned by whoever received it.
#pragma once

#include "graphics/toolkit.h"

struct _jpath {
    juce::Path path;
};
