// Accelerators: every menu item whose command has a shortcut gets an entry
// {flags, virtual key, command id}. The message loop translates key presses
// through the table into the item's command id, which the window then runs
// as if the item had been chosen. Character shortcuts always hold Ctrl.
#include "app/menus_accelerators.h"

#include <algorithm>
#include <cstring>

#include "app/menu_registry.h"
#include "kernel/char_class.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

using namespace tessel::app;

namespace {

constexpr uint16_t kDeleteKey = 46;  // the Delete key's virtual key
constexpr uint16_t kFirstFKey = 112; // F1

// Keys are named as the keyboard has them: a character typed with Shift is
// its unshifted key with Shift (a US layout), so "shift 2" and "@" meet.
constexpr const char *kShifted = "~!@#$%^&*()_+{}|:\"<>?";
constexpr const char *kUnshifted = "`1234567890-=[]\\;',./";

bool typedWithShift(int c) { return c > 0 && std::strchr(kShifted, c); }

uint16_t characterKey(int c) {
    if (tessel::kernel::isLetter(c)) return uint16_t(tessel::kernel::toUpperAscii(char(c)));
    if (const char *at = c > 0 ? std::strchr(kShifted, c) : nullptr) return uint16_t(kUnshifted[at - kShifted]);
    return uint16_t(c);
}

// The function-key number of a key press, 0 for another key.
int functionKeyNumber(const juce::KeyPress &key) {
    static const int keys[] = {
        juce::KeyPress::F1Key,  juce::KeyPress::F2Key,  juce::KeyPress::F3Key,  juce::KeyPress::F4Key,
        juce::KeyPress::F5Key,  juce::KeyPress::F6Key,  juce::KeyPress::F7Key,  juce::KeyPress::F8Key,
        juce::KeyPress::F9Key,  juce::KeyPress::F10Key, juce::KeyPress::F11Key, juce::KeyPress::F12Key,
        juce::KeyPress::F13Key, juce::KeyPress::F14Key, juce::KeyPress::F15Key, juce::KeyPress::F16Key,
        juce::KeyPress::F17Key, juce::KeyPress::F18Key, juce::KeyPress::F19Key, juce::KeyPress::F20Key,
        juce::KeyPress::F21Key, juce::KeyPress::F22Key, juce::KeyPress::F23Key, juce::KeyPress::F24Key,
    };
    for (int i = 0; i < int(std::size(keys)); ++i)
        if (key.getKeyCode() == keys[i]) return i + 1;
    return 0;
}

} // namespace

void jmenu_buildaccelerators(void) {
    auto &m = menuModel();
    std::vector<Accelerator> table;
    for (auto &[id, item] : m.itemsById) {
        const t_jshortcut &s = item ? item->shortcut : t_jshortcut{};
        if (!item || !s.key || !s.kind) continue;
        Accelerator a{kAccelVirtual, 0, uint16_t(item->id)};
        if (s.kind == JSHORTCUT_CHAR) {
            a.flags |= kAccelCtrl;
            if (s.key == JSHORTCUT_DELETE) {
                a.key = kDeleteKey;
            } else {
                int c = s.key & 0xff;
                a.key = characterKey(c);
                if (!tessel::kernel::isLetter(c) && typedWithShift(c)) a.flags |= kAccelShift;
            }
        } else {
            a.key = uint16_t(kFirstFKey - 1 + s.fkey);
        }
        if (s.modifiers & JSHORTCUT_SHIFT) a.flags |= kAccelShift;
        if (s.modifiers & JSHORTCUT_ALT) a.flags |= kAccelAlt;
        if (s.modifiers & JSHORTCUT_CTRL) a.flags |= kAccelCtrl;
        table.push_back(a);
    }
    if (table.empty()) return; // the present table stays
    // The items are kept in no order; when two share a key the newest item
    // (the highest id) answers it, whatever the order of the items held.
    std::sort(table.begin(), table.end(), [](const Accelerator &a, const Accelerator &b) { return a.command > b.command; });
    m.accelerators = std::move(table);
}

namespace tessel::app {

int32_t acceleratorCommand(const juce::KeyPress &key) {
    if (!key.isValid()) return 0;
    const juce::ModifierKeys mods = key.getModifiers();
    uint8_t flags = kAccelVirtual;
    if (mods.isShiftDown()) flags |= kAccelShift;
    if (mods.isCtrlDown()) flags |= kAccelCtrl;
    if (mods.isAltDown()) flags |= kAccelAlt;
    uint16_t vk = 0;
    if (int n = functionKeyNumber(key))
        vk = uint16_t(kFirstFKey - 1 + n);
    else if (key.getKeyCode() == juce::KeyPress::deleteKey)
        vk = kDeleteKey;
    else if (key.getKeyCode() > 0 && key.getKeyCode() < 128)
        vk = characterKey(key.getKeyCode());
    else
        return 0;
    for (const Accelerator &a : menuModel().accelerators)
        if (a.key == vk && a.flags == flags) return a.command;
    return 0;
}

bool windowMenuCommand(t_object *window, int32_t id, bool fromAccelerator) {
    t_jmenuitem *item = jmenuitem_lookup_byid(id);
    bool ownMenuBar = window && object_attr_getlong(window, gensym("reallyhasmenu"));
    // Enumerated items are always enabled, and updating their menu may make
    // them anew (the window list does), which would lose the choice.
    bool enumerated = item && item->command && item->command->enummsg && *item->command->enummsg->s_name;
    if (item && item->menu && !enumerated && (fromAccelerator || !ownMenuBar)) {
        if (auto *app = static_cast<t_object *>(gensym("tessel")->s_thing))
            object_method(app, gensym("updatemenu"), item->menu->native);
        // The update may have rebuilt the item's menu.
        item = jmenuitem_lookup_byid(id);
        if (!item || !item->enabled) return false;
    }
    return jmenu_process(id, window) == 0;
}

bool AcceleratorKeys::keyPressed(const juce::KeyPress &key, juce::Component *) {
    int32_t id = acceleratorCommand(key);
    return id && windowMenuCommand(window_, id, true);
}

} // namespace tessel::app
