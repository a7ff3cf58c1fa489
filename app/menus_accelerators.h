// The keyboard side of menu commands: the accelerator table built from the
// shortcuts of menu items, the translation of a key press through it into
// an item's command id, and what a window does with such an id.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/app/jmenu.h"

namespace tessel::app {

// The command id the key press stands for in the accelerator table, or 0.
int32_t acceleratorCommand(const juce::KeyPress &key);

// A window's command from its menu (fromAccelerator false) or from a key:
// for a key, and in a window without a menu bar of its own, the item's menu
// is updated first and a greyed item's command is dropped. True when the
// command was run, which consumes the key.
bool windowMenuCommand(t_object *window, int32_t id, bool fromAccelerator);

// What a top-level window adds to its component: key presses that the
// accelerator table knows run their command for the window object.
class AcceleratorKeys final : public juce::KeyListener {
public:
    explicit AcceleratorKeys(t_object *window) : window_(window) {}
    bool keyPressed(const juce::KeyPress &key, juce::Component *) override;

private:
    t_object *window_;
};

} // namespace tessel::app
