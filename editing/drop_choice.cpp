/*
 * Settles which action index a drop carries in drag->chosen. The index starts at the first action,
 * and the popup menu is built only when there is a real choice to offer. Each menu item gets a
 * small icon painted from the live value of the attribute its action would change, and the picked
 * item's id is turned back into an index.
 */
#include "editing/drop_choice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/graphics/desktop.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"

namespace tessel::editing {

namespace {

void bringFirstTitledWindowToFront() {
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i) {
        juce::TopLevelWindow *w = juce::TopLevelWindow::getTopLevelWindow(i);
        if (w && w->isOnDesktop() && w->isVisible() && w->getName().isNotEmpty()) {
            w->toFront(true);
            return;
        }
    }
}

// The icon's side, in pixels.
constexpr int kSwatchSize = 10;

} // namespace

void dropaction_drawswatch(const patcher::DropAction &action, t_jsurface *image) {
    if (!image) return;
    const int w = jgraphics_image_surface_get_width(image), h = jgraphics_image_surface_get_height(image);
    jgraphics_image_surface_clear(image, 0, 0, w, h);
    // The image is already cleared here, so each early way out leaves a blank icon rather than
    // stale pixels.
    if (action.selector != gensym("drag_applycolor") || !action.target || !action.word) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Four atoms are read below, so a shorter value paints nothing; its array is still freed at
    // the end.
    if (object_attr_getvalueof(action.target, action.word, &ac, &av) == KERNEL_ERR_NONE && av && ac >= 4) {
        const t_jrgba colour{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) jgraphics_image_surface_set_pixel(image, x, y, colour);
    }
    sysmem_freeptr(av);
}

void chooseDropAction(patcher::DragRecord *drag, int screenX, int screenY) {
    if (!drag) return;
    // Set before the early returns: without a menu, or if none can be created, the first action
    // stands.
    drag->chosen = 0;
    const bool alt = (jkeyboard_getcurrentmodifiers() & eAltKey) != 0;
    if (alt) bringFirstTitledWindowToFront();
    if (drag->actions.size() < 2 || !(alt || drag->forceMenu)) return;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu) return;
    jpopupmenu_setstandardstyle(menu, 1, 11, 0);
    // Item ids are the index plus one, which keeps 0 free to mean that nothing was picked.
    for (size_t i = 0; i < drag->actions.size(); ++i) {
        t_jsurface *icon = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, kSwatchSize, kSwatchSize);
        dropaction_drawswatch(drag->actions[i], icon);
        // The menu keeps its own reference to the icon's pixels.
        jpopupmenu_additem(menu, int(i) + 1, drag->actions[i].label.c_str(), nullptr, 0, 0, icon);
        if (icon) jgraphics_surface_destroy(icon);
    }
    const int id = jpopupmenu_popup(menu, t_pt{double(screenX), double(screenY)}, 0);
    jpopupmenu_destroy(menu);
    // Picking the third item gives id 3 and index 2; dismissing the menu gives 0 and so -1.
    drag->chosen = id - 1;
}

} // namespace tessel::editing
