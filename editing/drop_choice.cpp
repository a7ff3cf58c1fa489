#include "editing/drop_choice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/graphics/desktop.h"
#include "tessel/graphics/popupmenu.h"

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

} // namespace

void chooseDropAction(patcher::DragRecord *drag, int screenX, int screenY) {
    if (!drag) return;
    drag->chosen = 0;
    const bool alt = (jkeyboard_getcurrentmodifiers() & eAltKey) != 0;
    if (alt) bringFirstTitledWindowToFront();
    if (drag->actions.size() < 2 || !(alt || drag->forceMenu)) return;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu) return;
    jpopupmenu_setstandardstyle(menu, 1, 11, 0);
    for (size_t i = 0; i < drag->actions.size(); ++i)
        jpopupmenu_additem(menu, int(i) + 1, drag->actions[i].label.c_str(), nullptr, 0, 0, nullptr);
    const int id = jpopupmenu_popup(menu, t_pt{double(screenX), double(screenY)}, 0);
    jpopupmenu_destroy(menu);
    drag->chosen = id - 1;
}

} // namespace tessel::editing
