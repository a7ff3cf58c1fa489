// Key and modifier translation between the toolkit and the program's codes,
// for the layers that receive toolkit key and mouse events.
#pragma once

#include "graphics/toolkit.h"

namespace tessel::graphics {

// Program modifier bits of toolkit modifier flags (plus 0x80 for caps lock).
long translateModifiers(int flags);
// The flags with 0x80 added while caps lock is on.
int withCapsLock(int flags);

} // namespace tessel::graphics

long jkeyboard_translate_modifiers(int flags);
// The program's key code: letters in lower case, special keys negative.
long jkeyboard_keycode_to_key(int code);
// The program's character code of a key press.
long jkeyboard_keypress_to_charcode(const juce::KeyPress &key);
