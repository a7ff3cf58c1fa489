// The title item: attached to the patcher of its view so that a new title
// repaints it; the view's own "title" and focus decide what it draws.
#include "inspector/toolbar/toolbar_title.h"

#include "kernel/toolkit_text.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"

namespace tessel::inspector {

namespace {

// Draws the title of the item's current view, its first word bold and the remainder light.
// titleCreateComponent makes the component and attaches the object to the view's patcher;
// titleNotify then turns a change of that patcher's "title" into a repaint. No title text is
// stored: paint asks the view for title and focus each time, so a repaint is all that an update
// takes. toolbartitle_initclass must set titleClass before titleNew is called.
t_class *titleClass = nullptr;

void *titleNew(ToolbarItem *item, t_jcontrol *control) {
    auto *x = reinterpret_cast<t_toolbartitle *>(toolbarcontrol_alloc(titleClass, item, control));
    if (x) x->patcher = nullptr;
    return x;
}

void titleFree(t_toolbartitle *x) {
    // titleNotify clears the patcher when it is freed, so only one that is still attached is
    // detached here.
    if (x->patcher) object_detach_byptr(x, x->patcher);
    x->patcher = nullptr;
}

void *titleCreateComponent(t_toolbartitle *x, void **out) {
    auto *c = new ToolbarTitleComponent(x->head.item, &x->head.ob, x->head.control);
    toolbarcontrol_handout(&x->head, c, out);
    t_object *view = toolbarcontrol_currentview(&x->head);
    if (t_object *patcher = view ? patcherview_get_patcher(view) : nullptr) {
        // The patcher is remembered only if the attachment succeeded, so titleFree does not detach
        // from something never attached.
        if (object_attach_byptr_register(x, patcher, gensym("nobox")) == KERNEL_ERR_NONE) x->patcher = patcher;
    }
    return nullptr;
}

t_max_err titleNotify(t_toolbartitle *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (sender == x->patcher && msg == gensym("free")) {
        x->patcher = nullptr;
        return KERNEL_ERR_NONE;
    }
    if (sender != x->patcher || msg != gensym("attr_modified") || !data) return KERNEL_ERR_NONE;
    t_symbol *name = toolbarAttributeName(data);
    if (name == gensym("title") && x->head.component) x->head.component->repaint();
    return KERNEL_ERR_NONE;
}

} // namespace

// The blank stays with the head: "My Patch" gives "My " and "Patch", so the measured width of the
// head already holds the gap. Without a blank both parts are the whole title, which paint takes as
// the sign to draw the head alone.
void ToolbarTitleComponent::split(const juce::String &title, juce::String &head, juce::String &rest) {
    const int blank = title.indexOfChar(' ');
    if (blank < 0) {
        head = title;
        rest = title;
        return;
    }
    head = title.substring(0, blank + 1);
    rest = title.substring(blank + 1);
}

void ToolbarTitleComponent::paint(juce::Graphics &g) {
    const juce::Font light = toolbarWeightedFont("Light", kFontSize);
    const juce::Font bold = toolbarWeightedFont("Bold", kFontSize);
    t_object *view = currentView();
    // The answer is used as a flag: any non-null return means focused.
    const bool focused = view && object_method(view, gensym("hasfocus")) != nullptr;
    t_symbol *title = view ? object_attr_getsym(view, gensym("title")) : nullptr;
    const juce::String text = title ? kernel::toolkitText(title->s_name) : juce::String();
    juce::String head, rest;
    split(text, head, rest);
    g.setColour(focused ? ToolbarColours::on(*this) : ToolbarColours::off(*this));
    g.setFont(bold);
    g.drawText(head, juce::Rectangle<int>(kInset, 0, getWidth() - kInset, getHeight()),
               juce::Justification::centredLeft, true);
    const int x = bold.getStringWidth(head) + kInset;
    // The light part needs more than 5 pixels: in a width of 100 it is drawn from x = 94 but not
    // from 95. When rest equals text, split found no blank, and drawing it would show the title
    // twice.
    if (x < getWidth() - 5 && rest != text) {
        g.setFont(light);
        g.drawText(rest, juce::Rectangle<int>(x, 0, getWidth() - x, getHeight()), juce::Justification::centredLeft,
                   true);
    }
}

void toolbartitle_initclass() {
    if (titleClass) return;
    t_class *c = toolbarcontrol_class("toolbartitle", sizeof(t_toolbartitle), toolbarMethod(titleNew),
                                      toolbarMethod(titleFree));
    class_addmethod(c, toolbarMethod(titleCreateComponent), "createcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(titleNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Set last, once the class is registered; a later call then stops at the test above.
    titleClass = c;
}

} // namespace tessel::inspector
