// The drawer's tab row. The tab names are read from the controller once,
// when the drawer is made; a click sends the controller "tabclicked" with
// the button's tab name, which shows that tab's view in the drawer and then
// turns the button on.
#include "patcherview/drawer_tab_row.h"

#include "kernel/toolkit_text.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace tessel::patcherview {

namespace {

t_object *controllerOf(t_object *view) {
    if (!view || !object::isLiveObject(view)) return nullptr;
    auto *c = static_cast<t_object *>(object_attr_getobj(view, gensym("drawercontroller")));
    return c && object::isLiveObject(c) ? c : nullptr;
}

} // namespace

DrawerTabRow::DrawerTabRow(t_object *view) : view_(view) {
    setSize(200, kHeight);
    t_object *controller = controllerOf(view);
    t_atom_long n = 0;
    t_atom *tabs = nullptr;
    if (!controller || object_attr_getvalueof(controller, gensym("tabs"), &n, &tabs) != KERNEL_ERR_NONE) n = 0;
    for (t_atom_long i = 0; i < n; ++i) {
        t_symbol *tab = atom_getsym(tabs + i);
        if (!tab || !*tab->s_name) continue;
        const juce::String text = kernel::toolkitText(tab->s_name);
        auto *button = buttons_.add(new juce::TextButton(text));
        button->setName(text);
        button->setClickingTogglesState(false);
        button->setWantsKeyboardFocus(false);
        button->setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->onClick = [this, tab] { clicked(tab); };
        addAndMakeVisible(button);
    }
    sysmem_freeptr(tabs);
}

void DrawerTabRow::clicked(t_symbol *tab) {
    if (t_object *controller = controllerOf(view_)) object_method(controller, gensym("tabclicked"), tab);
}

void DrawerTabRow::resized() {
    const int n = buttons_.size();
    if (n == 0) return;
    const int w = getWidth(), h = getHeight();
    for (int i = 0; i < n; ++i) buttons_[i]->setBounds(i * w / n, 0, (i + 1) * w / n - i * w / n, h);
}

void DrawerTabRow::paint(juce::Graphics &g) { g.fillAll(juce::Colour(202, 202, 202)); }

std::unique_ptr<juce::Component> makeDrawerTabRow(t_object *view) {
    if (!controllerOf(view)) return nullptr;
    return std::make_unique<DrawerTabRow>(view);
}

} // namespace tessel::patcherview
