// The view's messages about its window frame's toolbars and tabs: updating
// and rebuilding the toolbars, where a named toolbar item lies, the view of
// the current tab, the root view, revealing a view in its tab, the tab
// menu, and the pin state a closing view leaves in its patcher.
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcher_tabbed_component.h"
#include "patcherview/patcher_toolbar_item.h"
#include "patcherview/patcherview_record.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

void *updatevisibletoolbarcommandsMethod(t_patcherview *v) {
    if (PatcherFrameComponent *frame = viewFrame(v))
        for (int p = 0; p < 4; ++p)
            if (PatcherToolbarComponent *t = frame->toolbar(p)) t->resized();
    return nullptr;
}

void *refreshtoolbarsMethod(t_patcherview *v) {
    if (v->toolbarvisible)
        if (PatcherFrameComponent *frame = viewFrame(v)) frame->rebuildToolbars();
    return nullptr;
}

// The factories are made again from the definitions.
void *invalidatetoolbarMethod(t_patcherview *v) {
    if (PatcherFrameComponent *frame = viewFrame(v))
        for (int p = 0; p < 4; ++p)
            if (PatcherToolbarComponent *t = frame->toolbar(p)) t->rebuild();
    return nullptr;
}

// The item of the root view's toolbars, its screen bounds and its bar.
bool toolbarItemBounds(t_patcherview *v, t_symbol *name, juce::Rectangle<int> &bounds, int &bar) {
    PatcherFrameComponent *frame = rootFrameOf(v);
    PatcherToolbarItemComponent *item = frame && name ? frame->findToolbarItem(name) : nullptr;
    if (!item) return false;
    bounds = item->getScreenBounds();
    bar = item->toolbar().position();
    return true;
}

t_rect itemRect(juce::Rectangle<int> b) { return {double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())}; }

void *screenBoundsMethod(t_patcherview *v, t_symbol *name, t_rect *out) {
    juce::Rectangle<int> b;
    int bar = 0;
    const bool found = toolbarItemBounds(v, name, b, bar);
    if (out) *out = found ? itemRect(b) : t_rect{0, 0, 0, 0};
    return nullptr;
}

void *screenBoundsAndBarMethod(t_patcherview *v, t_symbol *name, t_rect *out, t_atom_long *barOut) {
    juce::Rectangle<int> b;
    int bar = 0;
    const bool found = toolbarItemBounds(v, name, b, bar);
    if (out) *out = found ? itemRect(b) : t_rect{0, 0, 0, 0};
    if (found && barOut) *barOut = bar;
    return nullptr;
}

// Screen corners to canvas points.
t_rect itemRectInCanvas(t_patcherview *v, juce::Rectangle<int> b) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    t_rect scratch{0, 0, 0, 0};
    object_method(&v->ob, gensym("screentocanvas"), reinterpret_cast<void *>(intptr_t(b.getX())),
                  reinterpret_cast<void *>(intptr_t(b.getY())), &scratch.x, &scratch.y);
    x0 = scratch.x;
    y0 = scratch.y;
    object_method(&v->ob, gensym("screentocanvas"), reinterpret_cast<void *>(intptr_t(b.getRight())),
                  reinterpret_cast<void *>(intptr_t(b.getBottom())), &scratch.x, &scratch.y);
    x1 = scratch.x;
    y1 = scratch.y;
    return {x0, y0, x1 - x0, y1 - y0};
}

void *canvasBoundsMethod(t_patcherview *v, t_symbol *name, t_rect *out) {
    juce::Rectangle<int> b;
    int bar = 0;
    const bool found = toolbarItemBounds(v, name, b, bar);
    if (out) *out = found ? itemRectInCanvas(v, b) : t_rect{0, 0, 0, 0};
    return nullptr;
}

void *canvasBoundsAndBarMethod(t_patcherview *v, t_symbol *name, t_rect *out, t_atom_long *barOut) {
    juce::Rectangle<int> b;
    int bar = 0;
    const bool found = toolbarItemBounds(v, name, b, bar);
    if (out) *out = found ? itemRectInCanvas(v, b) : t_rect{0, 0, 0, 0};
    if (found && barOut) *barOut = bar;
    return nullptr;
}

void *rootpatcherviewMethod(t_patcherview *v, t_object **out) {
    t_object *root = &rootViewOf(v)->ob;
    if (out) *out = root;
    return root;
}

void *currenttabpatcherviewMethod(t_patcherview *v, t_object **out) {
    t_object *current = &v->ob;
    if (PatcherFrameComponent *frame = rootFrameOf(v))
        if (PatcherTabbedComponent *tabs = frame->tabbedComponent())
            if (t_object *shown = tabs->getCurrentTabObject()) current = shown;
    if (out) *out = current;
    return current;
}

// The tab's action menu for the view, below the tab.
void *tabmenuMethod(t_patcherview *v, void *, t_atom_long x, t_atom_long y) {
    t_jmenu *menu = jmenu_lookup(gensym("tab_actionmenu"));
    if (!menu) return nullptr;
    t_object *window = nullptr;
    object_method(&v->ob, gensym("getwind"), &window);
    jmenu_refreshenums(menu, &v->ob);
    jmenu_popup(menu, window ? window : &v->ob, long(x), long(y), nullptr);
    return nullptr;
}

} // namespace

void saveToolbarPins(t_patcherview *v) {
    PatcherFrameComponent *frame = viewFrame(v);
    if (!frame || !v->patcher) return;
    static const int unpinnedBits[] = {8, 2, 1, 4}; // bottom, top, left, right
    t_atom_long bits = 0;
    for (int p = 0; p < 4; ++p)
        if (PatcherToolbarComponent *t = frame->toolbar(p))
            if (t->hasItems() && !t->isPinned()) bits |= unpinnedBits[p];
    object_attr_setlong(v->patcher, gensym("toolbars_unpinned_last_save"), bits);
}

namespace {
// "savetoolbarpins": the patcher is about to be written.
void *savetoolbarpinsMethod(t_patcherview *v) {
    saveToolbarPins(v);
    return nullptr;
}
} // namespace

void addToolbarMessages(t_class *c) {
    struct Row {
        method fn;
        const char *name;
    };
    const Row rows[] = {
        {M(updatevisibletoolbarcommandsMethod), "updatevisibletoolbarcommands"},
        {M(refreshtoolbarsMethod), "refreshtoolbars"},
        {M(invalidatetoolbarMethod), "invalidatetoolbar"},
        {M(screenBoundsMethod), "gettoolbaritemscreenbounds"},
        {M(screenBoundsAndBarMethod), "gettoolbaritemscreenboundsandbar"},
        {M(canvasBoundsMethod), "gettoolbaritemcanvasbounds"},
        {M(canvasBoundsAndBarMethod), "gettoolbaritemcanvasboundsandbar"},
        {M(rootpatcherviewMethod), "rootpatcherview"},
        {M(currenttabpatcherviewMethod), "currenttabpatcherview"},
        {M(tabmenuMethod), "tabmenu"},
        {M(savetoolbarpinsMethod), "savetoolbarpins"},
    };
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview

using namespace tessel::patcherview;

t_max_err patcherview_revealintab(t_object *view) {
    t_patcherview *v = asView(view);
    if (!v || !v->wind) return KERNEL_ERR_GENERIC;
    t_patcherview *root = rootViewOf(v);
    PatcherFrameComponent *frame = viewFrame(root);
    PatcherTabbedComponent *tabs = frame ? frame->tabbedComponent() : nullptr;
    if (!tabs) return KERNEL_ERR_GENERIC;
    object_method(&root->ob, gensym("vis"));
    const int index = tabs->findTabOfView(view);
    if (index < 0) return KERNEL_ERR_GENERIC;
    tabs->setCurrentTabIndex(index, true);
    return KERNEL_ERR_NONE;
}
