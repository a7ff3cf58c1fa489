// The reference bar box, its list model and its component.
#include "browser/reference_bar.h"

#include <cstddef>

#include "box/box_making.h"
#include "browser/reference_rows.h"
#include "graphics/look_and_feel.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "tessel/editing/drag.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::browser {

namespace {

// Shows sections of reference elements owned by one box as a striped list with gradient headers.
// The model holds only the owner and looks the box up on each call, so a freed box reads as an
// empty list. Sections are added to the box, filtered as groups, and become visible when the
// component is refreshed, which clearing and filtering do but adding does not. Selecting a row
// writes the box's attributes, while a double click may open the element. The class must be set up
// before a box can be made or recognised.
t_class *refbarClass = nullptr;

// For items given out by getItem only; a null item must be caught by the caller, as getItemName
// does.
t_refsection *sectionOf(void *item) { return static_cast<t_refsection *>(item); }

} // namespace

// ---- the model ----

t_refbar *refbar::box() const { return refbar_of(owner_); }

// Zero when the box is no longer live, which keeps the list from asking for items.
int refbar::getNumItems() {
    t_refbar *x = box();
    return x ? int(x->sections->size()) : 0;
}

// The box and the range are checked on each call, because sections can be cleared between two
// paints. With two sections, indexes 0 and 1 are valid and 2 gives null.
void *refbar::getItem(int index) {
    t_refbar *x = box();
    if (!x || index < 0 || index >= int(x->sections->size())) return nullptr;
    return (*x->sections)[size_t(index)];
}

t_refgroup *refbar::groupOf(void *item) { return &sectionOf(item)->group; }

// Shows the label; the section's key is what scrolling and "selecteditem" use.
juce::String refbar::getItemName(void *item) {
    return item ? juce::String::fromUTF8(sectionOf(item)->label->s_name) : juce::String();
}

juce::Font refbar::getHeaderFont(void *) { return graphics::interfaceFont(14.0f, juce::Font::bold); }

void refbar::rowDoubleClicked(void *item, int row, const juce::MouseEvent &) {
    t_refelement *e = elementAt(item, row);
    // Opens elements with no target or with the target "box"; a double click on any other element
    // has no effect here.
    if (e && (!e->target || e->target == gensym("box"))) refelement_open(e);
}

// Sets two attributes: the element's name alone, and the pair of section key and name, which tells
// apart equal names in different sections. Without an element, both keep their old values.
void refbar::rowSelected(void *item, int row) {
    t_refbar *x = box();
    t_refelement *e = elementAt(item, row);
    if (!x || !e) return;
    object_attr_setsym(&x->box.b_ob, gensym("selectedname"), e->name);
    // Key first, then name; readers of "selecteditem" depend on this order.
    t_symbol *pair[2] = {sectionOf(item)->key, e->name};
    object_attr_setsym_array(&x->box.b_ob, gensym("selecteditem"), 2, pair);
}

// Selection wins over the stripes. Otherwise the low bit of the row decides: rows 0 and 2 take
// refbar_stripe2, rows 1 and 3 inspector_background.
juce::Colour refbar::rowBackground(int row, bool selected) {
    if (selected) return referenceColour("inspector_selectedrow");
    return referenceColour((row & 1) ? "inspector_background" : "refbar_stripe2");
}

bool refbar::paintRow(void *item, int row, juce::Graphics &g, int width, int height, bool selected) {
    paintReferenceRow(g, width, height, getRowFont(item, row), rowOf(elementAt(item, row)),
                      rowBackground(row, selected));
    return true;
}

namespace {

// Top and bottom of the header gradient are derived from the two row colours, so headers follow a
// change of the colour scheme. Both painting and the choice of text colour use them.
juce::Colour headerTop() { return referenceColour("inspector_background").brighter(0.1f); }
juce::Colour headerBottom() { return referenceColour("refbar_stripe2").darker(0.1f); }

} // namespace

// White, as on the dark interface colours; on light ones white could not
// be read, and the label and triangle are dark grey.
juce::Colour refbar::getHeaderTextColour(void *, bool) {
    // The label is centred vertically, so the colour halfway down the gradient stands for what
    // lies behind it.
    const juce::Colour middle = headerTop().interpolatedWith(headerBottom(), 0.5f);
    // A fully transparent middle colour has no usable brightness and gives white. Otherwise a
    // brightness of 0.7 gives the dark grey and 0.5 gives white.
    return middle.getAlpha() > 0 && middle.getPerceivedBrightness() > 0.6f ? juce::Colour::greyLevel(30.0f / 255)
                                                                          : juce::Colours::white;
}

// Paints from back to front: the gradient, the disclosure triangle, then the label. Another order
// would let the gradient cover the rest.
bool refbar::paintHeader(void *item, juce::Graphics &g, int width, int height, bool selected) {
    g.setGradientFill(juce::ColourGradient(headerTop(), 0, 0, headerBottom(), 0, float(height), false));
    g.fillRect(0, 0, width, height);
    paintDisclosure(item, g, width, height, isItemOpen(item), selected);
    g.setColour(getHeaderTextColour(item, selected));
    g.setFont(getHeaderFont(item));
    // The label starts 26 pixels in to clear the triangle, and its width shrinks by the same
    // amount: a 200 pixel header leaves 174. Longer labels end in an ellipsis.
    g.drawText(getItemName(item), 26, 0, width - 26, height - 1, juce::Justification::centredLeft, true);
    return true;
}

juce::Colour refbar::getHeaderBackground(void *, bool) { return referenceColour("refbar_headerline"); }

// ---- the box ----

namespace {

// Runs f on at most one component, the one recorded last. It does nothing when none was made or
// when that one has been deleted, as the SafePointer then reads null.
template <class F> void eachView(t_refbar *x, F f) {
    if (x->component && x->component->getComponent()) f(*x->component->getComponent());
}

void *refbarNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return box::newBoxFromDictionary<t_refbar>(
        refbarClass, JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH, 0, argc, argv, [](t_refbar *x) {
            // Both heap objects are made here because the box is a C struct; refbarFree deletes
            // them.
            x->sections = new std::vector<t_refsection *>;
            x->component = new juce::Component::SafePointer<refbarComponent>();
            // All symbols start as the empty symbol and not null, so they can be read at once.
            x->filtertext = x->selectedname = x->selecteditem[0] = x->selecteditem[1] = gensym("");
        });
}

void refbarFree(t_refbar *x) {
    jbox_free(&x->box);
    // Needs both the vector and the SafePointer, since it frees the sections and then refreshes a
    // component that is still there. Both are therefore deleted only afterwards.
    refbar_clear(x);
    delete x->sections;
    x->sections = nullptr;
    delete x->component;
    x->component = nullptr;
}

void *refbarNotify(t_refbar *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return reinterpret_cast<void *>(intptr_t(jbox_notify(&x->box, s, msg, sender, data)));
}

void *refbarNewPatcherView(t_refbar *x, t_object *view) {
    auto *c = new refbarComponent(x);
    c->setVisible(true);
    *x->component = c;
    object_method(view, gensym("setcontainedcomponent"), x, c);
    // A new view starts unfiltered, and filtertext is reset along with it.
    refbar_filter(x, gensym(""));
    return nullptr;
}

void *refbarNothing(t_refbar *, t_object *) { return nullptr; }

void *refbarFilterMessage(t_refbar *x, t_symbol *text) {
    refbar_filter(x, text ? text : gensym(""));
    return nullptr;
}

void *refbarScrollMessage(t_refbar *x, t_symbol *key) {
    refbar_scrolltocategory(x, key);
    return nullptr;
}

} // namespace

// Turns an object into a reference bar or null. Liveness comes before the class test, which reads
// the object; the model relies on this for each access to its box.
t_refbar *refbar_of(t_object *box) {
    return box && refbarClass && object::isLiveObject(box) && object_class(box) == refbarClass
               ? reinterpret_cast<t_refbar *>(box)
               : nullptr;
}

// The box owns its sections, so they are freed here. The vector is emptied before the refresh, so
// the list cannot ask for a freed section.
void refbar_clear(t_refbar *x) {
    if (!x || !x->sections) return;
    for (t_refsection *s : *x->sections) refsection_free(s);
    x->sections->clear();
    eachView(x, [](refbarComponent &c) { c.refresh(); });
}

// The section goes at the end and stays owned by the box; the caller must not free the returned
// pointer. The current filter text is not applied to it and no view is refreshed, so call
// refbar_filter once its elements are in.
t_refsection *refbar_addsection(t_refbar *x, t_symbol *key, t_symbol *label) {
    if (!x || !x->sections) return nullptr;
    t_refsection *s = refsection_new(key, label);
    x->sections->push_back(s);
    return s;
}

void refbar_filter(t_refbar *x, t_symbol *text) {
    if (!x) return;
    // Kept in the box, with null turned into the empty symbol, so the loop below can read s_name
    // directly.
    x->filtertext = text ? text : gensym("");
    for (t_refsection *s : *x->sections) refgroup_filter(&s->group, x->filtertext->s_name);
    eachView(x, [](refbarComponent &c) { c.refresh(); });
}

// Matches the key and not the visible label. An unknown key leaves the list where it is.
void refbar_scrolltocategory(t_refbar *x, t_symbol *key) {
    if (!x) return;
    for (t_refsection *s : *x->sections)
        if (s->key == key) eachView(x, [s](refbarComponent &c) { c.list().scrollToItem(s); });
}

void refbar_initclass() {
    if (refbarClass) return;
    referenceelement_initclass();
    t_class *c = class_new("refbar", M(refbarNew), M(refbarFree), int32_t(sizeof(t_refbar)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addattr(c, attr_offset_new("selectedname", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_refbar, selectedname))));
    // One attribute over the two adjacent symbols of the array, so key and name are set and read
    // together.
    class_addattr(c, attr_offset_array_new("selecteditem", gensym("symbol"), 2, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(t_refbar, selecteditem))));
    const struct {
        method fn;
        const char *name;
        int type;
    } messages[] = {
        {M(refbarNotify), "notify", ATOMTYPE_CANT},
        {M(refbarNewPatcherView), "newpatcherview", ATOMTYPE_CANT},
        {M(refbarNothing), "freepatcherview", ATOMTYPE_CANT},
        {M(refbarNothing), "patcherview_vis", ATOMTYPE_CANT},
        {M(refbarNothing), "patcherview_invis", ATOMTYPE_CANT},
        {M(refbarFilterMessage), "filter", ATOMTYPE_DEFSYM},
        {M(refbarScrollMessage), "scrolltocategory", ATOMTYPE_SYM},
    };
    for (const auto &m : messages) class_addmethod(c, m.fn, m.name, m.type, 0);
    class_register(gensym("box"), c);
    // Set at the end; until then refbar_of answers null and a repeated call would build the class
    // again.
    refbarClass = c;
}

} // namespace tessel::browser
