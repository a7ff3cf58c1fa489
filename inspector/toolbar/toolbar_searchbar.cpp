// The search field item and its component.
#include "inspector/toolbar/toolbar_searchbar.h"

#include <vector>

#include "patcherview/patcher_component.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcher_toolbar.h"
#include "patcherview/patcher_toolbar_item.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/charset.h"

namespace tessel::inspector {

namespace {

// Sends the text of a search field to the owner of the window's view or to a browser. The
// component does not decide where a search goes: it sends "performsearch" to its own item object,
// and searchPerform looks up the owner and falls back to the browser. On a change of text the
// component first asks the object through "wantslivesearch" and searches only if it gets an owner
// back. The owner is looked up afresh each time. searchClass must be set before searchNew is
// called.
t_class *searchClass = nullptr;

using SearchMethod = void *(*)(t_object *, const char *);

// The owner of the window frame's own view (not the current tab's).
t_object *frameViewOwner(t_toolbarcontrol *x) {
    if (!x->item) return nullptr;
    t_object *view = x->item->toolbar().frame().view();
    return view ? static_cast<t_object *>(object_attr_getobj(view, gensym("owner"))) : nullptr;
}

void *searchNew(ToolbarItem *item, t_jcontrol *control) { return toolbarcontrol_alloc(searchClass, item, control); }

void searchFree(t_toolbarcontrol *) {}

void *searchCreateComponent(t_toolbarcontrol *x, void **out) {
    toolbarcontrol_handout(x, new ToolbarSearchBarComponent(x->item, &x->ob, x->control), out);
    return nullptr;
}

void *searchPerform(t_toolbarcontrol *x, const char *text) {
    if (!text) text = "";
    if (t_object *owner = frameViewOwner(x)) {
        // The method is fetched and called directly as a function of (owner, text). If the lookup
        // gives null, control falls through to the browser below.
        if (auto f = reinterpret_cast<SearchMethod>(zgetfn(owner, gensym("performsearch")))) {
            f(owner, text);
            return nullptr;
        }
    }
    // URL encoding turns a byte into at most three characters, as a space into "%20". The three
    // bytes of "a b" thus get 3 * 3 + 1 = 10, the last one for the terminating null.
    std::vector<char> encoded(std::strlen(text) * 3 + 1);
    charset_urlencode(text, encoded.data());
    const std::string search = std::string("#search/") + encoded.data();
    // Without a registered "unibrowser" class the search ends here with no effect.
    if (class_findbyname(gensym("nobox"), gensym("unibrowser")))
        object_new(gensym("nobox"), gensym("unibrowser"), gensym(search.c_str()));
    return nullptr;
}

void *searchWantsLive(t_toolbarcontrol *x, t_object **object, method *function) {
    // Both results are cleared first, so the caller reads null for both when there is no owner.
    if (object) *object = nullptr;
    if (function) *function = nullptr;
    t_object *owner = frameViewOwner(x);
    if (!owner) return nullptr;
    if (object) *object = owner;
    if (function) *function = zgetfn(owner, gensym("performsearch"));
    return nullptr;
}

} // namespace

ToolbarSearchBarComponent::ToolbarSearchBarComponent(ToolbarItem *item, t_object *object, t_jcontrol *control)
    : ToolbarControlComponent(item, object, control), field_(true) {
    field_.setBackgroundColour(ToolbarColours::off(*this));
    field_.setIconColour(ToolbarColours::background(*this));
    field_.enableClearButton();
    field_.showSearchIcon(true);
    field_.editor().addListener(this);
    // True extends the listening to the field's nested components, so hovering over the text
    // editor inside it also reaches this component's mouseEnter and mouseExit, and through them
    // the item.
    field_.addMouseListener(this, true);
    addAndMakeVisible(field_);
}

// The listeners come off while field_ still exists; members are destroyed only after this body has
// run.
ToolbarSearchBarComponent::~ToolbarSearchBarComponent() {
    field_.removeMouseListener(this);
    field_.editor().removeListener(this);
}

// Centres the field: 11 is half of kFieldHeight, so in a height of 40 it runs from 9 to 31.
void ToolbarSearchBarComponent::resized() { field_.setBounds(0, getHeight() / 2 - 11, getWidth(), kFieldHeight); }

void ToolbarSearchBarComponent::enablementChanged() {
    field_.setBackgroundColour(toolbarNamedColour(ToolbarColours::windowActive(*this) && isEnabled()
                                                      ? "toolbar_enabled_off"
                                                      : "toolbar_disabled_inactive"));
    // The base call keeps the repaint that this override would otherwise replace.
    ToolbarControlComponent::enablementChanged();
}

void ToolbarSearchBarComponent::textEditorTextChanged(juce::TextEditor &) {
    t_object *owner = nullptr;
    method function = nullptr;
    if (object()) object_method(object(), gensym("wantslivesearch"), &owner, &function);
    if (owner) search();
}

void ToolbarSearchBarComponent::search() {
    // The UTF-8 pointer belongs to a temporary string that lives only until this call returns, so
    // a receiver that wants to keep the text must copy it.
    if (object()) object_method(object(), gensym("performsearch"), field_.editor().getText().toRawUTF8());
}

void toolbarsearchbar_initclass() {
    if (searchClass) return;
    t_class *c = toolbarcontrol_class("toolbarsearchbar", sizeof(t_toolbarcontrol), toolbarMethod(searchNew),
                                      toolbarMethod(searchFree));
    class_addmethod(c, toolbarMethod(searchCreateComponent), "createcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(searchPerform), "performsearch", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(searchWantsLive), "wantslivesearch", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    searchClass = c;
}

} // namespace tessel::inspector
