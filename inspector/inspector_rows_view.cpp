// The rows an inspector box shows in each view of its patcher: a header per
// category and a row per visible attribute, each with the editor its style
// asks for; an edit sets the attribute at once.
#include "inspector/inspector_rows_view.h"

#include <algorithm>

#include "kernel/toolkit_text.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace tessel::inspector {

namespace {

// Heights are in pixels and are used only by resized().
constexpr int kRowHeight = 24;
constexpr int kHeaderHeight = 28;

juce::String text(const std::string &s) { return tessel::kernel::toolkitText(s.c_str()); }

// A choice's text as the attribute takes it: one number or word as that
// atom, anything longer as one symbol. A text attribute takes every choice
// as its text, also one that reads as a number.
void setChoice(t_object *x, t_symbol *name, const std::string &choice) {
    // The attribute's type is asked first because parsing would change the choice: for a symbol
    // attribute "12" stays the symbol 12, while for other types it becomes the number 12. When the
    // attribute can't be found, the parsing path is taken.
    t_object *attr = object_attr_get(x, name);
    if (attr && static_cast<t_symbol *>(object_method(attr, gensym("gettype"))) == gensym("symbol")) {
        t_atom a;
        atom_setsym(&a, gensym(choice.c_str()));
        object_attr_setvalueof(x, name, 1, &a);
        return;
    }
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Only a text that parses to exactly one atom is passed on as parsed. "Light Blue" gives two
    // atoms, so it goes as one symbol with its space kept.
    if (atom_setparse(&ac, &av, choice.c_str()) == 0 && ac == 1) {
        object_attr_setvalueof(x, name, 1, av);
    } else {
        t_atom a;
        atom_setsym(&a, gensym(choice.c_str()));
        object_attr_setvalueof(x, name, 1, &a);
    }
    // The parser allocated the atoms, so they are freed whichever branch ran, and only after the
    // attribute has been set from them.
    if (av) sysmem_freeptr(av);
}

} // namespace

InspectorRowsView::InspectorRowsView(t_object *inspected, int nameWidth) : inspected_(inspected), nameWidth_(nameWidth) {
    // Must come before the loop: the name labels and text editors copy font_ as they are made.
    chooseFont();
    addAndMakeVisible(viewport_);
    // The false keeps the viewport from deleting content_, which is a member of this view.
    viewport_.setViewedComponent(&content_, false);
    viewport_.setScrollBarsShown(true, false);
    std::string category;
    bool first = true;
    for (AttributeRow &model : attributeRows(inspected)) {
        // A header starts wherever the category differs from the row before, so a category that
        // comes back later gets a second header. The flag gives the first row a header even when
        // its category is empty.
        if (first || model.category != category) {
            category = model.category;
            first = false;
            auto header = std::make_unique<juce::Label>("category", text(category));
            header->setFont(juce::Font(15.0f, juce::Font::bold));
            content_.addAndMakeVisible(*header);
            headers_.push_back(std::move(header));
        }
        auto row = std::make_unique<Row>();
        // The model is moved from here on, so the code below reads row->model.
        row->model = std::move(model);
        row->name = std::make_unique<juce::Label>("name", text(row->model.label));
        row->name->setFont(font_);
        content_.addAndMakeVisible(*row->name);
        // The editor has to exist before it can be added to content_ and filled by showValue().
        makeEditor(*row);
        content_.addAndMakeVisible(*row->editor);
        showValue(*row);
        rows_.push_back(std::move(row));
    }
}

InspectorRowsView::~InspectorRowsView() = default;

// Picks the editor by style. The callbacks hold the object, the attribute's name and a raw pointer
// to their own widget, which owns the callback, so that pointer is valid whenever one runs. An
// enumeration without choices gets the editable text.
void InspectorRowsView::makeEditor(Row &row) {
    t_object *x = inspected_;
    t_symbol *name = row.model.name;
    const std::string &style = row.model.style;
    if (style == "onoff") {
        auto box = std::make_unique<juce::ToggleButton>();
        juce::ToggleButton *b = box.get();
        b->onClick = [x, name, b] { object_attr_setlong(x, name, b->getToggleState() ? 1 : 0); };
        row.editor = std::move(box);
    } else if ((style == "enum" || style == "enumindex") && !row.model.choices.empty()) {
        auto menu = std::make_unique<juce::ComboBox>();
        // Item ids start at 1 because the combo box keeps 0 for "nothing selected"; the callback
        // works with positions, which start at 0.
        for (size_t i = 0; i < row.model.choices.size(); ++i) menu->addItem(text(row.model.choices[i]), int(i) + 1);
        juce::ComboBox *m = menu.get();
        std::vector<std::string> choices = row.model.choices;
        bool byIndex = style == "enumindex";
        m->onChange = [x, name, m, choices, byIndex] {
            int i = m->getSelectedItemIndex();
            if (i < 0 || size_t(i) >= choices.size()) return;
            // By index, picking the third choice stores 2; otherwise the choice's text is stored.
            if (byIndex) object_attr_setlong(x, name, i);
            else setChoice(x, name, choices[size_t(i)]);
        };
        row.editor = std::move(menu);
    } else {
        auto label = std::make_unique<juce::Label>("value");
        label->setEditable(true);
        label->setFont(font_);
        juce::Label *l = label.get();
        l->onTextChange = [x, name, l] {
            // A refused text gives way to the value the preference kept.
            if (!attributeSetText(x, name, l->getText().toStdString()))
                l->setText(text(attributeText(x, name)), juce::dontSendNotification);
        };
        row.editor = std::move(label);
    }
}

// Fills the editor from the attribute without notifying. A notification would set the attribute
// again, and the single inspector answers attribute changes by refreshing these rows.
void InspectorRowsView::showValue(Row &row) {
    std::string value = attributeText(inspected_, row.model.name);
    if (auto *b = dynamic_cast<juce::ToggleButton *>(row.editor.get())) {
        b->setToggleState(object_attr_getlong(inspected_, row.model.name) != 0, juce::dontSendNotification);
    } else if (auto *m = dynamic_cast<juce::ComboBox *>(row.editor.get())) {
        const auto &choices = row.model.choices;
        // Stays -1 when the value is not among the choices, which leaves the menu with nothing
        // selected.
        int index = -1;
        if (row.model.style == "enumindex") index = int(object_attr_getlong(inspected_, row.model.name));
        else if (auto it = std::find(choices.begin(), choices.end(), value); it != choices.end())
            index = int(it - choices.begin());
        m->setSelectedItemIndex(index, juce::dontSendNotification);
    } else if (auto *l = dynamic_cast<juce::Label *>(row.editor.get())) {
        l->setText(text(value), juce::dontSendNotification);
    }
}

void InspectorRowsView::chooseFont() {
    // The names stay null unless the object fills them in, and then font_ keeps its default.
    t_symbol *names[3] = {};
    object_method(inspected_, gensym("inspector_fontattr"), names, names + 1, names + 2);
    t_symbol *family = names[0] ? object_attr_getsym(inspected_, names[0]) : nullptr;
    double size = names[1] ? object_attr_getfloat(inspected_, names[1]) : 0;
    t_atom_long face = names[2] ? object_attr_getlong(inspected_, names[2]) : 0;
    if (!family || !*family->s_name || size <= 0) return;
    int style = juce::Font::plain;
    // Bit 0 is bold and bit 1 italic, so a face of 3 gives both.
    if (face & 1) style |= juce::Font::bold;
    if (face & 2) style |= juce::Font::italic;
    font_ = juce::Font(text(family->s_name), float(size), style);
}

juce::Component *InspectorRowsView::editor(const char *name) const {
    t_symbol *s = gensym(name);
    // Symbols are unique per text, so comparing pointers is enough. The returned editor still
    // belongs to its row.
    for (const auto &row : rows_)
        if (row->model.name == s) return row->editor.get();
    return nullptr;
}

std::vector<std::string> InspectorRowsView::categories() const {
    std::vector<std::string> out;
    for (const auto &h : headers_) out.push_back(h->getText().toStdString());
    return out;
}

std::vector<t_symbol *> InspectorRowsView::rowAttributes() const {
    std::vector<t_symbol *> out;
    for (const auto &row : rows_) out.push_back(row->model.name);
    return out;
}

// Only values are read again; the set of rows and their choices stay as the constructor found
// them.
void InspectorRowsView::refresh() {
    for (auto &row : rows_) showValue(*row);
}

void InspectorRowsView::resized() {
    viewport_.setBounds(getLocalBounds());
    // Leaves at least 100 pixels for the editors: with names 160 wide, the content never gets
    // narrower than 260.
    int width = std::max(getWidth() - viewport_.getScrollBarThickness(), nameWidth_ + 100);
    int y = 0;
    size_t header = 0;
    std::string category;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row &row = *rows_[i];
        // Repeats the constructor's rule for starting a header, so that headers_ is used up in
        // step with the rows; change both together.
        if ((i == 0 || row.model.category != category) && header < headers_.size()) {
            category = row.model.category;
            headers_[header++]->setBounds(4, y, width - 8, kHeaderHeight);
            y += kHeaderHeight;
        }
        row.name->setBounds(12, y, nameWidth_ - 12, kRowHeight);
        row.editor->setBounds(nameWidth_, y + 2, width - nameWidth_ - 8, kRowHeight - 4);
        y += kRowHeight;
    }
    // The viewport scrolls by this size. One category with two rows puts the rows at 28 and 52 and
    // makes the content 76 high.
    content_.setSize(width, y);
}

} // namespace tessel::inspector
