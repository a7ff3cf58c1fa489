// The base of the cell components, the factory that makes one per kind, the
// table's choice of a cell's component, and the two small kinds: the check
// box, which sends 0 or 1 when clicked, and the slider, which sends its
// value as it moves.
#include "dataview/ui/data_table_component.h"

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_internal.h"
#include "dataview/ui/colour_cell.h"
#include "dataview/ui/dataview_component.h"
#include "dataview/ui/label_cell.h"
#include "dataview/ui/menu_cell.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/translation.h"
#include "uikit/check_box_toggle_button.h"

namespace tessel::dataview {

namespace {

// The table calls refreshComponentForCell for each cell it shows; the client's answer gives the
// kind, flags and option, and makeCellComponent turns them into a component. A component knows its
// cell only through setCell, so that call has to come before refresh, which reads the value
// through the owning table. User changes go back through the same table with the stored section,
// position and column. Writing can lead the client to rebuild or close the table, so the check box
// guards its pointers around the write.
constexpr int kSliderInset = 2;

// value_ holds the state last read from or written to the client; comparing the button with it
// tells a real change from a click that altered nothing.
class CheckBoxCustomComponent : public DataTableComponent {
public:
    CheckBoxCustomComponent(DataViewComponent &owner, int64_t flags, t_symbol *option)
        : DataTableComponent(owner, flags, option) {
        button_.setFont(owner.cellFont());
        button_.setColour(juce::ToggleButton::textColourId, juce::Colours::white);
        button_.setWantsKeyboardFocus(false);
        button_.onClick = [this] { clicked(); };
        addAndMakeVisible(button_);
    }

    void refresh() override {
        // Any value but 0 shows as checked. A cell holding 5 appears checked, and a click on it
        // writes 0.
        value_ = owner_.cellValueAsInt(section_, position_, columnId_) != 0;
        // Sent without notification, so that showing the client's value is not taken for a click
        // and written back.
        button_.setToggleState(value_, juce::dontSendNotification);
    }

    bool startEditing() override {
        // Goes through the button's own click, so the keyboard takes the same path as the mouse
        // and ends in clicked.
        button_.triggerClick();
        return true;
    }

    void resized() override { button_.setBounds(getLocalBounds()); }

private:
    void clicked() {
        // The client handles the change while these calls run and may delete the cell or the whole
        // table. Selecting the row needs both: the cell for its position and the table to do it.
        juce::Component::SafePointer<juce::Component> self(this), table(&owner_);
        const bool state = button_.getToggleState();
        if (state != value_) {
            value_ = state;
            owner_.beginCellChange(section_, position_, columnId_);
            owner_.writeCellInt(section_, position_, columnId_, state ? 1 : 0);
            if (table) owner_.endCellChange(section_, position_, columnId_);
        }
        if (self && table) selectRow();
    }

    uikit::CheckBoxToggleButton button_;
    bool value_ = false;
};

class SliderCustomComponent : public DataTableComponent, private juce::Slider::Listener {
public:
    SliderCustomComponent(DataViewComponent &owner, int64_t flags, t_symbol *option)
        : DataTableComponent(owner, flags, option) {
        slider_.setSliderStyle(juce::Slider::LinearHorizontal);
        slider_.setWantsKeyboardFocus(false);
        // The flags mean different things for different kinds; for a slider kCellSymbol removes
        // the text box.
        if (flags & kCellSymbol) slider_.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        // The interval of 0 makes the range continuous, without steps.
        if (flags & kCellRangeOrFont) slider_.setRange(0.0, 1.0, 0.0);
        slider_.addListener(this);
        addAndMakeVisible(slider_);
    }
    ~SliderCustomComponent() override { slider_.removeListener(this); }

    void refresh() override {
        slider_.setValue(owner_.cellValueAsFloat(section_, position_, columnId_), juce::sendNotificationAsync);
    }

    // A 100 by 20 cell gives a slider of 96 by 16 at (2, 2).
    void resized() override { slider_.setBounds(getLocalBounds().reduced(kSliderInset)); }

private:
    void sliderValueChanged(juce::Slider *) override {
        owner_.writeCellFloat(section_, position_, columnId_, slider_.getValue());
    }

    juce::Slider slider_;
};

} // namespace

juce::String translatedText(const char *text) { return kernel::toolkitText(str_tr(text)); }

// A null option becomes the empty symbol, so the derived cells are given a symbol in option_ in
// either case.
DataTableComponent::DataTableComponent(DataViewComponent &owner, int64_t flags, t_symbol *option)
    : creationTime(juce::Time::getMillisecondCounter()), owner_(owner), flags_(flags),
      option_(option ? option : gensym("")) {}

// Only stores the address; the shown value stays the old one until refresh is called.
void DataTableComponent::setCell(t_jdataview_section *section, int position, int columnId) {
    section_ = section;
    position_ = position;
    columnId_ = columnId;
}

void DataTableComponent::selectRow() { owner_.selectCellRow(section_, position_, columnId_); }

void DataTableComponent::contextClick() { owner_.contextClickCell(section_, position_, columnId_); }

void DataTableComponent::paint(juce::Graphics &g) {
    // Draws in the colour already set on the graphics context, so a derived cell that paints first
    // has to set the line colour before calling this. In a cell 20 high the line is at y 19.
    if (owner_.dataView()->horizgridlines) g.fillRect(0, getHeight() - 1, getWidth(), 1);
}

std::unique_ptr<DataTableComponent> makeCellComponent(int64_t kind, DataViewComponent &owner, int64_t flags,
                                                      t_symbol *option) {
    std::unique_ptr<DataTableComponent> made;
    switch (kind) {
    case kCheckBoxCell:
        made = std::make_unique<CheckBoxCustomComponent>(owner, flags, option);
        break;
    case kLabelCell:
        made = std::make_unique<LabelCustomComponent>(owner, flags, option);
        break;
    case kSliderCell:
        made = std::make_unique<SliderCustomComponent>(owner, flags, option);
        break;
    case kColourCell:
        made = std::make_unique<ColorCustomComponent>(owner, flags, option);
        break;
    case kMenuCell:
        made = std::make_unique<MenuCustomComponent>(owner, flags, option);
        break;
    default:
        return nullptr;
    }
    // The constructors are not told their kind. It is recorded here because
    // refreshComponentForCell compares it when deciding whether a component can be reused.
    made->kind = kind;
    return made;
}

// The component a cell shows: the client's choice through the column's row
// component message, or a check box for a check box column. A component
// made for the same row id is refreshed in place (an open editor stays);
// for another row id a new one is made, which reopens the editor.
juce::Component *DataViewComponent::refreshComponentForCell(void *item, int row, int columnId, bool,
                                                           juce::Component *existing) {
    auto *section = static_cast<t_jdataview_section *>(item);
    t_rowref id = rowIdAt(section, row);
    t_jcolumn *column = columnOf(columnId);
    const RowComponent choice = cellRowComponent(dv_, column, id);
    // Null when there is no component yet or it is of some other class; both cases lead to a new
    // one being made.
    auto *old = dynamic_cast<DataTableComponent *>(existing);
    if (choice.kind == 0 || !column) {
        // The list box hands the existing component over with the call, so each way out must
        // either return it or delete it.
        delete existing;
        return nullptr;
    }
    // Has to be asked before the old component is deleted below.
    const bool wasEditing = old && old->isEditing();
    // Reused for the same row (and kind, which a client may change).
    if (old && old->getRowId() == id && old->kind == choice.kind) {
        old->setCell(section, row, columnId);
        old->refresh();
        return old;
    }
    delete existing;
    std::unique_ptr<DataTableComponent> made = makeCellComponent(choice.kind, *this, choice.flags, choice.option);
    if (!made) return nullptr;
    if (choice.flags & kCellDisabled) made->setEnabled(false);
    // Keeps a click on the row behind the cell from taking the keyboard focus away from it.
    if (juce::Component *rowComponent = list_ ? list_->getComponentForItemRow(section, row) : nullptr)
        rowComponent->setMouseClickGrabsKeyboardFocus(false);
    // The order counts: refresh reads the cell that setCell names, and the editor opens last, when
    // the value and the row id are both in place.
    made->setCell(section, row, columnId);
    made->refresh();
    made->setRowId(id);
    if (wasEditing) made->showEditor();
    // Ownership passes to the list box, which hands the component back as existing on a later
    // call.
    return made.release();
}

} // namespace tessel::dataview
