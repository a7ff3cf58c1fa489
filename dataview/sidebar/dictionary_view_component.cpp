// The dictionary viewer's tree: branch and leaf rows built from a
// dictionary's entries, and how they paint.
#include "dataview/sidebar/dictionary_view_component.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dataview/sidebar/sidebar_helpers.h"
#include "dataview/sidebar/dictionary_view.h"
#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::dataview {

namespace {

constexpr int kDictIndent = 24, kDictRowHeight = 20;
constexpr float kDictFontHeight = 13.0f;
// Limits on the text of a string inside an array and on the text of a single value, both compared
// with std::string sizes and so counted in bytes.
constexpr size_t kMostStringChars = 255, kMostValueChars = 511;

juce::Font rowFont(bool bold) {
    t_symbol *name = preferences_uifontname();
    return juce::Font(name && *name->s_name ? name->s_name : "Arial", kDictFontHeight,
                      bold ? juce::Font::bold : juce::Font::plain);
}


// Symbols are interned, so comparing the pointers compares the names. A null object belongs to no
// class.
bool isClass(t_object *o, const char *name) { return o && object_classname(o) == gensym(name); }

// Both row kinds fill their row, with the row colour of their position,
// from their indentation's left edge.
void fillRow(juce::TreeViewItem &item, t_dictview *box, juce::Graphics &g, int width, int height, int reach) {
    // Painting coordinates start at the item's own left edge, so the fill begins at a negative x
    // to cover the indentation. A branch 200 wide at x 24 with a reach of 24 fills from -48 for a
    // width of 248, which ends at 200, its right edge.
    const bool odd = item.getRowNumberInTree() % 2 != 0;
    g.setColour(sidebar::colourOf(odd ? box->bgcolor : box->stripecolor));
    const int indent = item.getItemPosition(false).getX();
    g.fillRect(-indent - reach, 0, width + indent + reach, height);
}

class BranchItem : public juce::TreeViewItem {
public:
    // Drawing in the left margin has to be switched on, or the toolkit would clip away the part of
    // the fill to the left of the item.
    BranchItem(juce::String name, t_dictview *box) : name_(std::move(name)), box_(box) { setDrawsInLeftMargin(true); }
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return name_; }
    int getItemHeight() const override { return kDictRowHeight; }
    bool customComponentUsesTreeViewMouseHandler() const override { return false; }
    void paintItem(juce::Graphics &g, int width, int height) override {
        fillRow(*this, box_, g, width, height, kDictIndent);
        g.setColour(sidebar::colourOf(box_->textcolor));
        g.setFont(rowFont(false));
        g.drawText(name_, 5, 0, std::max(0, width - 5), height, juce::Justification::centredLeft, true);
    }
    void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour, bool) override {
        // The triangle is centred on the middle of the row. With an area 20 high the open one
        // points down, from y 6 to a tip at 14, and the closed one points right, with its tip at y
        // 10.
        const float c = area.getHeight() / 2;
        juce::Path p;
        if (isOpen())
            p.addTriangle(area.getX() + 9, c - 4, area.getX() + 13.5f, c + 4, area.getX() + 18, c - 4);
        else
            p.addTriangle(area.getX() + 10, c - 4.5f, area.getX() + 17, c, area.getX() + 10, c + 4.5f);
        g.setColour(sidebar::colourOf(box_->textcolor));
        g.fillPath(p);
    }
    const juce::String &name() const { return name_; }

private:
    juce::String name_;
    t_dictview *box_;
};

class LeafItem : public juce::TreeViewItem {
public:
    LeafItem(juce::String name, const t_atom &value, t_dictview *box) : name_(std::move(name)), box_(box) {
        setDrawsInLeftMargin(true);
        atom_ = value;
        // An array value is rebuilt as an array of the row's own, so the row does not depend on
        // the dictionary's array after the tree is built. addArray() sends just arrays without
        // objects here, so own_ holds plain values.
        if (value.a_type == ATOMTYPE_OBJ && isClass(value.a_w.w_obj, "atomarray")) {
            int32_t ac = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(value.a_w.w_obj), &ac, &av);
            own_ = atomarray_new(ac, av);
            atom_setobj(&atom_, reinterpret_cast<t_object *>(own_));
        }
        // Comes after own_ is set, because the width depends on valueText(), which reads it.
        measure();
    }
    ~LeafItem() override {
        if (own_) object_free(own_);
    }
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return name_; }
    int getItemWidth() const override { return width_; }
    int getItemHeight() const override { return kDictRowHeight; }
    void paintItem(juce::Graphics &g, int width, int height) override {
        fillRow(*this, box_, g, width, height, 0);
        g.setColour(sidebar::colourOf(box_->textcolor));
        const juce::String label = name_ + ": ";
        g.setFont(rowFont(false));
        g.drawText(label, 5, 0, std::max(0, width - 5), height, juce::Justification::centredLeft, true);
        // The value starts 5 pixels after the label. A label 40 wide puts it at 50, and a value 30
        // wide then ends at 80, the width that measure() works out with its extra 10.
        const int x = 5 + int(rowFont(false).getStringWidthFloat(label)) + 5;
        g.setFont(rowFont(true));
        g.drawText(valueText(), x, 0, std::max(0, width - x), height, juce::Justification::centredLeft, true);
    }
    juce::String valueText() const {
        if (own_) {
            int32_t ac = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(own_, &ac, &av);
            juce::String out;
            for (int32_t i = 0; i < ac; ++i) out << (i ? " " : "") << kernel::toolkitText(atom_string(av + i));
            return out;
        }
        t_atom_long size = 0;
        char *text = nullptr;
        atom_gettext(1, &atom_, &size, &text, 0);
        std::string value = text ? text : "";
        sysmem_freeptr(text);
        if (value.size() > kMostValueChars) value.resize(kMostValueChars);
        return kernel::toolkitText(value.c_str());
    }
    const juce::String &name() const { return name_; }

private:
    void measure() {
        width_ = int(rowFont(false).getStringWidthFloat(name_ + ": ") + rowFont(true).getStringWidthFloat(valueText()) +
                     10);
    }
    juce::String name_;
    t_atom atom_{};
    t_atomarray *own_ = nullptr;
    t_dictview *box_;
    int width_ = -1;
};

t_atom symbolAtom(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

void addArray(juce::TreeViewItem *parent, const juce::String &name, t_atomarray *array, t_dictview *box);

// One dictionary value or array element under the parent; `inArray` gives
// the array element rules.
void addValue(juce::TreeViewItem *parent, const juce::String &name, const t_atom &a, t_dictview *box, bool inArray) {
    switch (a.a_type) {
    case ATOMTYPE_LONG:
    case ATOMTYPE_FLOAT:
    case ATOMTYPE_SYM:
        parent->addSubItem(new LeafItem(name, a, box));
        return;
    case ATOMTYPE_OBJ:
        break;
    default:
        return;
    }
    t_object *o = a.a_w.w_obj;
    if (!o) {
        if (inArray)
            parent->addSubItem(new LeafItem(name, symbolAtom("<empty>"), box));
        else
            post_warning("unknown dictionary element type %s", "");
        return;
    }
    if (isClass(o, "dictionary")) {
        auto *branch = new BranchItem(name, box);
        parent->addSubItem(branch);
        addDictionaryEntries(branch, reinterpret_cast<t_dictionary *>(o), box);
    } else if (isClass(o, "atomarray")) {
        addArray(parent, name, reinterpret_cast<t_atomarray *>(o), box);
    } else if (isClass(o, "string")) {
        std::string text = string_getptr(reinterpret_cast<t_string *>(o)) ? string_getptr(reinterpret_cast<t_string *>(o)) : "";
        if (inArray && text.size() > kMostStringChars) text.resize(kMostStringChars);
        parent->addSubItem(new LeafItem(name, symbolAtom(text.c_str()), box));
    } else if (inArray) {
        const std::string text = std::string("<") + object_classname(o)->s_name + ">";
        parent->addSubItem(new LeafItem(name, symbolAtom(text.c_str()), box));
    } else {
        t_symbol *cls = object_classname(o);
        post_warning("unknown dictionary element type %s", cls ? cls->s_name : "");
    }
}

// An array without objects becomes one leaf with its values in a line, and so does an empty array.
// One object is enough to make it a branch with a row per element, numbered from 1: "steps"
// holding a dictionary and the number 7 becomes "steps (2)", with a branch "1" and a leaf "2: 7".
void addArray(juce::TreeViewItem *parent, const juce::String &name, t_atomarray *array, t_dictview *box) {
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(array, &ac, &av);
    bool objects = false;
    for (int32_t i = 0; i < ac; ++i) objects |= av[i].a_type == ATOMTYPE_OBJ;
    if (!objects) {
        t_atom a;
        atom_setobj(&a, reinterpret_cast<t_object *>(array));
        parent->addSubItem(new LeafItem(name, a, box));
        return;
    }
    auto *branch = new BranchItem(name + " (" + juce::String(ac) + ")", box);
    parent->addSubItem(branch);
    for (int32_t i = 0; i < ac; ++i) addValue(branch, juce::String(i + 1), av[i], box, true);
}

} // namespace

// Adds the rows in the order the dictionary gives its keys, and is called again through addValue()
// for nested dictionaries. A null dictionary adds nothing, and a key whose value cannot be read is
// passed over.
void addDictionaryEntries(juce::TreeViewItem *parent, t_dictionary *d, t_dictview *box) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < n; ++i) {
        t_atom a{};
        if (dictionary_getatom(d, keys[i], &a) != KERNEL_ERR_NONE) continue;
        addValue(parent, kernel::toolkitText(keys[i]->s_name), a, box, false);
    }
    dictionary_freekeys(d, n, keys);
}

// A branch gives its name, including the count of an array, and a leaf gives "name: value". A null
// item gives an empty string.
juce::String dictionaryItemText(juce::TreeViewItem *item) {
    if (auto *b = dynamic_cast<BranchItem *>(item)) return b->name();
    if (auto *l = dynamic_cast<LeafItem *>(item)) return l->name() + ": " + l->valueText();
    return {};
}

DictionaryViewComponent::DictionaryViewComponent(t_dictview *box) : box_(box) {
    tree_.setRootItemVisible(false);
    // Items start open. The hidden root needs this too, since its rows show only while it is open.
    tree_.setDefaultOpenness(true);
    tree_.setIndentSize(kDictIndent);
    tree_.setColour(juce::TreeView::linesColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(tree_);
    root_ = std::make_unique<BranchItem>("root", box_);
    tree_.setRootItem(root_.get());
}

// The tree does not own its root item, so it has to let go of it before root_ is destroyed.
DictionaryViewComponent::~DictionaryViewComponent() { tree_.setRootItem(nullptr); }

// The rows are rebuilt from nothing, so branches the user had closed come back open and the view
// returns to the top. Without a dictionary the tree is left empty.
void DictionaryViewComponent::refresh() {
    root_->clearSubItems();
    if (box_->dictionary) addDictionaryEntries(root_.get(), box_->dictionary, box_);
    root_->treeHasChanged();
    if (juce::Viewport *v = tree_.getViewport()) v->setViewPosition(0, 0);
}

void DictionaryViewComponent::paint(juce::Graphics &g) { g.fillAll(sidebar::colourOf(box_->bgcolor)); }

void DictionaryViewComponent::resized() { tree_.setBounds(getLocalBounds()); }

} // namespace tessel::dataview
