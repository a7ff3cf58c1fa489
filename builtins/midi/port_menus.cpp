// Port menus: the item list a MIDI object's box offers in its object menu,
// and the popup a double-click opens, both listing the visible ports of one
// direction, with "All Devices by Channel" first for the channel objects.
#include "builtins/midi/port_system.h"
#include "tessel/app/translation.h"
#include "tessel/graphics/desktop.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/sysmenu.h"

#include <string>

namespace tessel::midi {

namespace {

constexpr int32_t kPortMenuId = 19378;
// Equal to the item's own number in the menu. It cannot be 0, which portPopup takes to mean that
// nothing was chosen.
constexpr int32_t kAllDevicesCommand = 1;
// Menu lines are about this tall: the popup opens so that the checked line
// lies under the mouse.
constexpr int32_t kMenuLineHeight = 12;
constexpr int32_t kMenuLeftOfMouse = 50;
constexpr const char *kAllDevices = "All Devices by Channel";

// Bit 0 of the flags, which the raw families set: they have no choice that stands for all devices.
bool withoutAllDevices(int32_t flags) { return (flags & 1) != 0; }

// A leading "!" marks the checked item in the object menu's list.
t_symbol *checkedIf(bool checked, t_symbol *s) {
    if (!checked) return s;
    return gensym(("!" + std::string(s->s_name)).c_str());
}

} // namespace

// The positions are a contract with midiItemChosen. For a channel object with two visible ports
// the list is "-", all devices, "-", then the ports at 3 and 4, with a count of 5; for a raw
// object the ports start at 1. The block is handed to the caller and not freed here.
void portMenuItems(int32_t flags, t_sysmidiport *current, int32_t isinput, int32_t *count, t_symbol ***items) {
    // Cleared before anything can fail, so each early return leaves an empty list.
    if (count) *count = 0;
    if (items) *items = nullptr;
    PortList *l = portList(isinput);
    if (!l || !count || !items) return;
    std::vector<t_sysmidiport *> all = l->snapshot();
    if (all.empty()) return;
    bool plain = withoutAllDevices(flags);
    // Counts marked ports too, so the block may be larger than the final count.
    size_t room = all.size() + (plain ? 1 : 3);
    auto *block = reinterpret_cast<t_symbol **>(sysmem_newptrclear(sizeof(t_symbol *) * room));
    if (!block) return;
    int32_t n = 0;
    block[n++] = gensym("-");
    if (!plain) {
        block[n++] = checkedIf(current == nullptr, symbol_tr(gensym(kAllDevices)));
        block[n++] = gensym("-");
    }
    for (t_sysmidiport *p : all)
        if (!p->marked && size_t(n) < room) block[n++] = checkedIf(p == current, portDisplayName(p));
    *count = n;
    *items = block;
}

// Returns 1 only when a choice was made. Null in *port then means all devices; on 0 the caller's
// port is unchanged.
int32_t portPopup(t_object *, int32_t flags, t_sysmidiport **port, int32_t isinput) {
    PortList *l = portList(isinput);
    if (!l || !port || l->size() == 0) return 0;
    bool plain = withoutAllDevices(flags);
    t_sysmenu *menu = sysmenu_new(kPortMenuId, "");
    if (!menu) return 0;
    int16_t item = 0;
    if (!plain) {
        sysmenu_appenditem(menu, str_tr(kAllDevices));
        sysmenu_cmdid_set(menu, ++item, kAllDevicesCommand);
        sysmenu_appendseparator(menu);
        // The separator takes up an item number too, so the ports begin at item 3 here and at item
        // 1 in the plain menu.
        ++item;
    }
    int16_t firstPortItem = int16_t(item + 1);
    int32_t visible = 0;
    for (t_sysmidiport *p : l->snapshot()) {
        if (p->marked) continue;
        sysmenu_appenditem(menu, "port");
        sysmenu_settext(menu, ++item, portDisplayName(p)->s_name);
        // The command is the item number, which lets the result be turned back into a port
        // position by subtraction.
        sysmenu_cmdid_set(menu, item, item);
        ++visible;
    }
    int32_t k = *port ? visibleIndex(*port, isinput) : -1;
    sysmenu_checkitem(menu, k >= 0 ? int16_t(firstPortItem + k) : int16_t(1), 1);

    int x = 0, y = 0;
    jmouse_getposition_global(&x, &y);
    // In the plain menu, a current port at index 2 opens the popup 24 above the mouse.
    int32_t top = y - kMenuLineHeight * (*port ? k : -1);
    if (!plain) top = *port ? y - kMenuLineHeight * k - kMenuLineHeight : y;
    int32_t chosen = sysmenu_cmdid_popup(menu, int16_t(top), int16_t(x - kMenuLeftOfMouse), 0) & 0x7fff;
    sysmenu_dispose(menu);
    if (chosen == 0) return 0;
    if (!plain && chosen == kAllDevicesCommand) {
        *port = nullptr;
        return 1;
    }
    // Undoes the numbering above: with all devices listed, command 4 is position 1, the second
    // visible port.
    int32_t position = chosen - (plain ? 1 : 3);
    if (position < 0 || position >= visible) return 0;
    *port = visiblePort(position, isinput);
    return 1;
}

} // namespace tessel::midi
