// The toolbar's menu controls: the base of a toolbar control that shows a
// menu label, and the zoom menu "viewzoommenu" with its nine steps from 25%
// to 400%, which sets the zoom of the window's view and follows it and the
// active window. Main thread only.
#pragma once

#include "inspector/toolbar/basic_menu.h"
#include "inspector/toolbar/toolbar_control.h"

namespace tessel::inspector {

class ToolbarMenuComponent : public ToolbarControlComponent, public BasicMenu {
public:
    ToolbarMenuComponent(ToolbarItem *item, t_object *object, t_jcontrol *control);

    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override { showPopup(e); }
};

class ToolbarViewZoomMenuComponent : public ToolbarMenuComponent {
public:
    static constexpr int kSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

    ToolbarViewZoomMenuComponent(ToolbarItem *item, t_object *object, t_jcontrol *control);
    // Sets the chosen zoom on the window's associated object.
    void itemChosen() override;
};

struct t_viewzoommenu {
    t_toolbarcontrol head;
    t_object *view; // the view it follows (attached)
    double zoom;    // the last known zoom factor
};

void viewzoommenu_initclass();

} // namespace tessel::inspector
