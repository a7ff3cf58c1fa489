// The menu a right-click on a box in a locked view opens: the box's own
// items, which its class gives through "locked_contextmenu", shown next to
// the box in the control colours; the choice goes back to the class.
#include <algorithm>
#include <array>

#include "box/box_internal.h"
#include "object/liveness.h"
#include "tessel/app/main.h"
#include "tessel/app/preferences.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::box {

namespace {

constexpr size_t kMaxItems = 256;
constexpr double kMenuFontSize = 10.5;

// "locked_contextmenu" (box, count or choice in/out, items): asked once
// with 0 to fill the items, and again with the 1-based choice.
using LockedContextMenu = void *(*)(t_object *, t_atom_long *, t_symbol **);

LockedContextMenu lockedMenuOf(t_jbox *b) {
    static t_symbol *const s = gensym("locked_contextmenu");
    return reinterpret_cast<LockedContextMenu>(zgetfn(&b->b_ob, s));
}

} // namespace

t_jpopupmenu *boxContextMenuMake(t_symbol *const *items, t_atom_long count, const bool *ticked) {
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu) return nullptr;
    t_symbol *family = preferences_uifontname();
    const double size = kMenuFontSize * jgraphics_getfontscale() * double(main_get_screenscale());
    if (t_jfont *font = jfont_create(family ? family->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL,
                                     JGRAPHICS_FONT_WEIGHT_NORMAL, size)) {
        jpopupmenu_setfont(menu, font);
        jfont_destroy(font);
    }
    // The control colours a box without colours of its own shows.
    const t_jrgba text{0, 0.019608, 0.078431, 1}, background{0.909804, 0.909804, 0.909804, 1},
        selection{0.976471, 0.823529, 0.054902, 1};
    jpopupmenu_setcolors(menu, text, background, text, selection);
    static t_symbol *const sSeparator = gensym("---");
    for (t_atom_long i = 0; i < count; ++i) {
        // A separator still takes its id, so the ids stay positions.
        if (items[i] == sSeparator) {
            jpopupmenu_addseperator(menu);
            continue;
        }
        jpopupmenu_additem(menu, int(i + 1), items[i] ? items[i]->s_name : "", nullptr, ticked && ticked[i] ? 1 : 0,
                           0, nullptr);
    }
    return menu;
}

t_atom_long boxContextmenu(t_jbox *b, t_object *view) {
    LockedContextMenu own = lockedMenuOf(b);
    if (!own) return 0;
    // Parameter items would come first; boxes here have none, so the
    // box's own items start at position 1.
    std::array<t_symbol *, kMaxItems> items{};
    t_atom_long count = 0;
    own(&b->b_ob, &count, items.data());
    count = std::clamp<t_atom_long>(count, 0, t_atom_long(kMaxItems));
    if (count == 0) return 0;
    t_jpopupmenu *menu = boxContextMenuMake(items.data(), count, nullptr);
    if (!menu) return 0;
    t_atom_long choice = jpopupmenu_popup_nearbox(menu, &b->b_ob, view, 0);
    jpopupmenu_destroy(menu);
    // The menu's loop may have run anything, the box's freeing included.
    if (choice > 0 && choice <= count && tessel::object::isLiveObject(&b->b_ob)) own(&b->b_ob, &choice, items.data());
    return count;
}

} // namespace tessel::box
