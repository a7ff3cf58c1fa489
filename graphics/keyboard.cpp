// The toolkit's key codes, key presses and modifier flags in the program's
// encoding, which every key and mouse handler receives. The tables are built
// from the toolkit's key constants, which differ between platforms.
#include "graphics/keyboard.h"

#include <unordered_map>

#include "platform/key_state.h"
#include "tessel/graphics/desktop.h"

namespace tessel::graphics {

namespace {

// The toolkit keeps caps lock out of its modifiers; this flag carries it
// into the translation.
constexpr int kCapsLockFlag = 0x80;

// Maps toolkit key codes to the program's negative codes. The table is built on the first call and
// then kept for the life of the process. Later entries go in with emplace, which never replaces:
// should two key constants share a value on some platform, the entry already present stays.
const std::unordered_map<int, long> &keyTable() {
    static const std::unordered_map<int, long> table = [] {
        using K = juce::KeyPress;
        std::unordered_map<int, long> t{
            {K::spaceKey, -2},           {K::escapeKey, -3},          {K::returnKey, -4},
            {K::tabKey, -5},             {K::deleteKey, -6},          {K::backspaceKey, -7},
            {K::insertKey, -8},          {K::upKey, -9},              {K::downKey, -10},
            {K::leftKey, -11},           {K::rightKey, -12},          {K::pageUpKey, -13},
            {K::pageDownKey, -14},       {K::homeKey, -15},           {K::endKey, -16},
            {K::numberPadAdd, -43},      {K::numberPadSubtract, -44}, {K::numberPadMultiply, -45},
            {K::numberPadDivide, -46},   {K::numberPadSeparator, -47}, {K::numberPadDecimalPoint, -48},
            {K::numberPadEquals, -49},   {K::playKey, -51},           {K::stopKey, -52},
            {K::fastForwardKey, -53},    {K::rewindKey, -54}};
        const int functionKeys[] = {K::F1Key,  K::F2Key,  K::F3Key,  K::F4Key,  K::F5Key,  K::F6Key,
                                    K::F7Key,  K::F8Key,  K::F9Key,  K::F10Key, K::F11Key, K::F12Key,
                                    K::F13Key, K::F14Key, K::F15Key, K::F16Key};
        // F1 to F16 take -17 down to -32, so the order of the array matters.
        for (int i = 0; i < 16; ++i) t.emplace(functionKeys[i], -17 - i);
        const int pad[] = {K::numberPad0, K::numberPad1, K::numberPad2, K::numberPad3, K::numberPad4,
                           K::numberPad5, K::numberPad6, K::numberPad7, K::numberPad8, K::numberPad9};
        // Digits 0 to 9 of the number pad take -33 down to -42, ending right before numberPadAdd
        // at -43.
        for (int i = 0; i < 10; ++i) t.emplace(pad[i], -33 - i);
        return t;
    }();
    return table;
}

// Holds the keys whose character code is fixed, whatever text the key press carries.
const std::unordered_map<int, long> &charTable() {
    static const std::unordered_map<int, long> table = [] {
        using K = juce::KeyPress;
        std::unordered_map<int, long> t{{K::pageUpKey, 11}, {K::pageDownKey, 12}, {K::endKey, 4},
                                        {K::homeKey, 1},    {K::leftKey, 28},     {K::upKey, 30},
                                        {K::rightKey, 29},  {K::downKey, 31},     {K::deleteKey, 127}};
        const int functionKeys[] = {K::F1Key, K::F2Key, K::F3Key, K::F4Key,  K::F5Key,  K::F6Key,
                                    K::F7Key, K::F8Key, K::F9Key, K::F10Key, K::F11Key, K::F12Key};
        // F1 to F12 all share the code 16. F13 to F16 are absent, so they fall back to the text
        // character of the key press.
        for (int f : functionKeys) t.emplace(f, 16);
        return t;
    }();
    return table;
}

} // namespace

// Each flag is tested on its own and the bits add up. Ctrl sets both the command and the control
// bit, and the right button also sets the popup menu bit, so handlers testing either one see it.
long translateModifiers(int flags) {
    long bits = 0;
    if (flags & juce::ModifierKeys::ctrlModifier) bits |= eCommandKey | eControlKey;
    if (flags & juce::ModifierKeys::shiftModifier) bits |= eShiftKey;
    if (flags & juce::ModifierKeys::altModifier) bits |= eAltKey;
    if (flags & juce::ModifierKeys::leftButtonModifier) bits |= eLeftButton;
    if (flags & juce::ModifierKeys::rightButtonModifier) bits |= eRightButton | ePopupMenu;
    if (flags & juce::ModifierKeys::middleButtonModifier) bits |= eMiddleButton;
    // Present only when the flags went through withCapsLock first; raw toolkit flags never report
    // caps lock here.
    if (flags & kCapsLockFlag) bits |= eCapsLock;
    return bits;
}

int withCapsLock(int flags) { return tessel::platform::capsLockOn() ? flags | kCapsLockFlag : flags; }

} // namespace tessel::graphics

long jkeyboard_translate_modifiers(int flags) { return tessel::graphics::translateModifiers(flags); }

long jkeyboard_keycode_to_key(int code) {
    // Letters come out in lower case whatever the shift state: 'A' (65) becomes 97.
    if (code >= 'A' && code <= 'Z') return code - 'A' + 'a';
    const auto &table = tessel::graphics::keyTable();
    auto it = table.find(code);
    // A key without an entry keeps its toolkit code, so '1' stays 49.
    return it == table.end() ? code : it->second;
}

long jkeyboard_keypress_to_charcode(const juce::KeyPress &key) {
    const auto &table = tessel::graphics::charTable();
    auto it = table.find(key.getKeyCode());
    long result = it == table.end() ? long(key.getTextCharacter()) : it->second;
    const juce::ModifierKeys mods = key.getModifiers();
    // Ctrl together with Alt keeps the typed character, which matters on layouts where AltGr
    // reports as both.
    if (mods.isCtrlDown() && !mods.isAltDown()) {
        int code = key.getKeyCode();
        // Folds lower case to upper so that both spellings of a letter give the same control code:
        // 'c' (99) becomes 67, and then 3.
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        // Codes 64 to 95 map to control characters 0 to 31. Others keep the earlier result: Ctrl
        // with '1' would give 49 - 64 = -15 and is left alone.
        if (code - 64 >= 0 && code - 64 <= 31) result = code - 64;
    }
    return result;
}

long jkeyboard_getcurrentmodifiers(void) {
    // Asks for the state of the keys and buttons at this moment, not the one recorded with the
    // last event.
    int flags = juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags();
    return tessel::graphics::translateModifiers(tessel::graphics::withCapsLock(flags));
}
