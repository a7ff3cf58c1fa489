// Inside view of the about box: where its window goes, and what tests need
// to find, fill and close it.
#pragma once

#include <string>

namespace juce {
class Component;
class Button;
}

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

// The open about box's window, or null; its copy button.
juce::Component *aboutWindow();
juce::Button *aboutCopyButton();
// Closes the window as the user's close button does.
void aboutClose();

} // namespace tessel::app
