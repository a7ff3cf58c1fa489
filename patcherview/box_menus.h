// The two popup menus that open over one box in an unlocked view: the inlet
// menu (a click on an inlet) and the modify menu (the inspector button).
// Both are built from menus of the interface file: each entry names a
// command whose enumeration message the view answers with the choices for
// this box, and a choice goes back as the command's message with the
// choice. Building and dispatching are apart from showing, which runs the
// popup modally.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tessel/app/jmenu.h"
#include "tessel/graphics/types.h"

namespace tessel::patcherview {

class BoxComponent;
class PatcherComponent;

// Item ids: a plain command is its native id in the upper half; a choice
// is ((base | kEnumMarker) << 16) | index. Unsigned, so that no base
// shifts into the sign.
constexpr uint32_t kEnumMarker = 0x4000;
constexpr uint32_t kInletMenuBase = 500;
constexpr uint32_t kModifyMenuFirstId = 100;
inline uint32_t choiceId(uint32_t base, uint32_t index) { return ((base | kEnumMarker) << 16) | (index & 0xFFFF); }
inline uint32_t plainId(uint32_t nativeId) { return nativeId << 16; }
inline bool isChoiceId(uint32_t id) { return ((id >> 16) & kEnumMarker) != 0; }
inline uint32_t baseOf(uint32_t id) { return (id >> 16) & ~kEnumMarker & 0xFFFF; }

// A menu built for one box: the popup, which command each base stands for,
// the labels of its items by id, and the enumeration data of each command
// (kernel blocks this record frees).
struct BoxMenuBuild {
    BoxMenuBuild() = default;
    BoxMenuBuild(const BoxMenuBuild &) = delete;
    BoxMenuBuild &operator=(const BoxMenuBuild &) = delete;
    ~BoxMenuBuild();

    t_jpopupmenu *popup = nullptr;
    int items = 0; // items added (a menu with none is not shown)
    struct Entry {
        uint32_t base;
        t_jcommand *command;
        void *data;
    };
    std::vector<Entry> entries;
    std::vector<std::pair<uint32_t, std::string>> labels;
    // The entry a chosen id stands for, or null.
    const Entry *entryFor(uint32_t id) const;
    const std::string *labelFor(uint32_t id) const;
};

// The inlet menu of the box ("boxinletmenu"); false when the interface file
// has no such menu.
bool buildInletMenu(t_object *box, t_object *view, BoxMenuBuild &out);
// The modify menu of the box ("modifymenu"), the view being the canvas's.
bool buildModifyMenu(t_object *box, t_object *view, BoxMenuBuild &out);

// Sends the choice: the command's message (or "list") with the index, the
// label, the box and the command's enumeration data, to the application
// object when the command's target is `tessel`, else to the view.
void dispatchBoxMenuChoice(t_object *box, t_object *view, const BoxMenuBuild &menu, uint32_t id);

// Build, show and dispatch.
void popupInletMenu(BoxComponent &box, t_object *view);
void popupModifyMenu(BoxComponent &box, PatcherComponent &canvas);

} // namespace tessel::patcherview
