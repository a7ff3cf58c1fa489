// The "obc" box's list: its model over the box's record and its component.
#include "browser/objects_by_category.h"

#include <unordered_map>

#include "editing/drag_service.h"
#include "graphics/keyboard.h"
#include "patcher/drag_record.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/notify.h"

namespace tessel::browser {

namespace {
namespace obc_list {

// Lets a hierarchical list box show a box's categories without a copy of them: the items the model
// hands out are pointers into the box's own record, and open and expanded states are written
// straight back to it. User actions leave the model as an attribute change or a notice sent in the
// box's name, and the box reacts to those. The component owns model and list, refreshes the list
// after changes, and carries open states from one box to the next through a table keyed by
// category name.
constexpr long kHelpClickModifier = 4;

// Category name -> open, for the whole run.
std::unordered_map<t_symbol *, char> &rememberedOpenStates() {
    // Never deleted, so it outlives each component that reads or writes it.
    static auto *table = new std::unordered_map<t_symbol *, char>;
    return *table;
}

// An item is an address inside box->categories, so it is good only while that array stays in
// place. Null stays null.
t_obc_category *categoryOf(void *item) { return static_cast<t_obc_category *>(item); }

void notifyBox(t_obc *box, const char *message, void *data = nullptr) {
    object_notify(&box->box.b_ob, gensym(message), data);
}

} // namespace obc_list
} // namespace


// ---- the model ----

int ObjectsByCategory::getNumItems() { return box_->categories ? box_->categorycount : 0; }

void *ObjectsByCategory::getItem(int index) {
    // An index out of range gives null, which the methods taking an item accept and answer with
    // false, zero or nothing.
    return index >= 0 && index < getNumItems() ? &box_->categories[index] : nullptr;
}

bool ObjectsByCategory::isItemOpen(void *item) { return item && obc_list::categoryOf(item)->open; }

void ObjectsByCategory::setItemOpen(void *item, bool open) {
    if (!item) return;
    obc_list::categoryOf(item)->open = open ? 1 : 0;
    // Opening or closing changes how many rows are visible, so the box is told each time, even if
    // the state was the same before.
    obc_list::notifyBox(box_, "countchanged");
}

bool ObjectsByCategory::isItemExpanded(void *item) { return item && obc_list::categoryOf(item)->showsall; }

void ObjectsByCategory::setItemExpanded(void *item, bool expanded) {
    if (!item) return;
    obc_list::categoryOf(item)->showsall = expanded ? 1 : 0;
    obc_list::notifyBox(box_, "countchanged");
}

// A category without objects has no header.
bool ObjectsByCategory::hasHeader(void *item) { return item && obc_list::categoryOf(item)->count != 0; }

int ObjectsByCategory::getNumRows(void *item) { return item ? obc_list::categoryOf(item)->count : 0; }

juce::String ObjectsByCategory::getItemName(void *item) {
    t_symbol *name = item ? obc_list::categoryOf(item)->name : nullptr;
    return juce::String::fromUTF8(name ? name->s_name : "");
}

t_obc_item *ObjectsByCategory::itemAt(void *item, int row) const {
    t_obc_category *c = obc_list::categoryOf(item);
    // Covers a null item, a row out of range and a category without an item array, so callers test
    // only the result.
    return c && row >= 0 && row < c->count && c->items ? c->items[row] : nullptr;
}

void ObjectsByCategory::getRowContent(void *item, int row, juce::Image &, juce::String &text, juce::String &detail) {
    if (t_obc_item *o = itemAt(item, row)) {
        text = juce::String::fromUTF8(o->name ? o->name->s_name : "");
        detail = juce::String::fromUTF8(o->description ? o->description->s_name : "");
    }
}

void ObjectsByCategory::rowSelected(void *item, int row) {
    if (t_obc_item *o = itemAt(item, row); o && o->name) object_attr_setsym(box_, gensym("selectedname"), o->name);
}

void ObjectsByCategory::itemClicked(void *item, int row, long modifiers) {
    t_obc_item *o = itemAt(item, row);
    if (!o) return;
    // Selecting comes first, so the box's "selectedname" is already the clicked object when
    // "iconaltclicked" arrives.
    rowSelected(item, row);
    // Tests one bit, so other modifiers may be held too: 5 asks for help, 2 does not.
    if (modifiers & obc_list::kHelpClickModifier) obc_list::notifyBox(box_, "iconaltclicked", o->name);
}

void ObjectsByCategory::rowClicked(void *item, int row, const juce::MouseEvent &e) {
    itemClicked(item, row, graphics::translateModifiers(e.mods.getRawFlags()));
}

void ObjectsByCategory::rowDoubleClicked(void *, int, const juce::MouseEvent &) {
    // Neither item nor row is passed on, just the symbol "makeone".
    obc_list::notifyBox(box_, "action", gensym("makeone"));
}

juce::String ObjectsByCategory::headerTitle(const t_obc_category &category) {
    juce::String title = juce::String::fromUTF8(category.name ? category.name->s_name : "");
    title << " (";
    if (category.showsall) title << category.count;
    else title << kCollapsedLimit << " of " << category.count;
    return title << ")";
}

bool ObjectsByCategory::paintHeader(void *item, juce::Graphics &g, int width, int height, bool selected) {
    t_obc_category *c = obc_list::categoryOf(item);
    if (!c) return true;
    // The background is asked for as unselected on purpose of the call's second argument;
    // selection shows in the disclosure mark and the text colour.
    g.setColour(getHeaderBackground(item, false));
    g.fillRect(0, 0, width, height);
    // An empty category is drawn closed even when its open flag is set.
    const bool open = c->count != 0 && c->open;
    paintDisclosure(item, g, width, height, open, selected);
    g.setFont(getHeaderFont(item));
    g.setColour(getHeaderTextColour(item, selected));
    const juce::String title = headerTitle(*c);
    g.drawText(title, uikit::HierarchicalListBox::kHeaderTextX, 0, width - uikit::HierarchicalListBox::kHeaderTextX,
               height, juce::Justification::centredLeft, true);
    if (open && isItemTruncated(item)) paintShowMore(item, g, width, height);
    return true;
}

// The drag carries the box, which names the selected object ("getname")
// and plays the role "object".
juce::String ObjectsByCategory::getDragDescription(void *item, const juce::SparseSet<int> &rows) {
    // Only the first selected row is dragged; without a valid one the description is empty.
    if (rows.isEmpty() || !itemAt(item, rows[0])) return {};
    // The drag holds the box and not the object, so the dragged row must be the selected one
    // before the drag is made.
    rowSelected(item, rows[0]);
    patcher::DragRecord &drag = editing::newDrag();
    drag.items.push_back(&box_->box.b_ob);
    return juce::String(editing::dragToString());
}

// ---- the component ----

ObjectsByCategoryComponent::ObjectsByCategoryComponent(t_obc *box)
    : box_(box), model_(std::make_unique<ObjectsByCategory>(box)),
      list_(std::make_unique<uikit::HierarchicalListBox>(model_.get())) {
    // The list was built with the model's raw pointer, so model_ has to stay declared before
    // list_.
    addAndMakeVisible(*list_);
    list_->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list_->setRowHeight(model_->getRowHeight());
    list_->setMultipleSelectionEnabled(false);
}

ObjectsByCategoryComponent::~ObjectsByCategoryComponent() = default;

void ObjectsByCategoryComponent::resized() { list_->setBounds(getLocalBounds()); }

void ObjectsByCategoryComponent::refresh() {
    list_->updateContent();
    // New content can have the same number of rows as the old, so the list is painted again as
    // well.
    list_->repaint();
}

void ObjectsByCategoryComponent::contentChanged() { refresh(); }

void ObjectsByCategoryComponent::openAll() {
    for (int i = 0; i < model_->getNumItems(); ++i) {
        // Each category sends its own "countchanged": five categories, five notices.
        model_->setItemOpen(model_->getItem(i), true);
        refresh();
    }
}

void ObjectsByCategoryComponent::openOne(t_symbol *category) {
    for (int i = 0; i < model_->getNumItems(); ++i) {
        void *item = model_->getItem(i);
        // Closes all the others too. Names are compared as symbols, and a name that matches none
        // closes every category.
        model_->setItemOpen(item, obc_list::categoryOf(item)->name == category);
        refresh();
    }
}

void ObjectsByCategoryComponent::rememberOpenStates() {
    // Boxes with a category of the same name share one remembered state; the last one written
    // counts.
    for (int i = 0; i < box_->categorycount; ++i)
        obc_list::rememberedOpenStates()[box_->categories[i].name] = box_->categories[i].open;
}

void ObjectsByCategoryComponent::restoreOpenStates() {
    for (int i = 0; i < box_->categorycount; ++i) {
        auto found = obc_list::rememberedOpenStates().find(box_->categories[i].name);
        // A category not remembered keeps its present state. The flag is written directly, so
        // unlike setItemOpen this sends no "countchanged".
        if (found != obc_list::rememberedOpenStates().end()) box_->categories[i].open = found->second;
    }
    refresh();
}

} // namespace tessel::browser
