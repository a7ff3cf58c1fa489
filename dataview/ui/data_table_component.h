// The cell components of a data view's table: a column can ask for a check
// box, an editable label, a slider, a colour swatch or a value menu in each
// of its cells instead of painted text. Each reads its value from the
// client through its table and writes changes back with the column's value
// message between the begin-change and end-change messages. The table
// makes, reuses and refreshes them; this is their base and the flags the
// client chooses them with. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "tessel/dataview/jdataview.h"

namespace tessel::dataview {

class DataViewComponent;

// The cell flags a client returns with the component kind.
enum CellFlags : int64_t {
    kCellSymbol = 0x1,          // label: a committed text is one symbol; slider: no text box; menu: the value is the index
    kCellRangeOrFont = 0x2,     // slider: range 0 to 1; menu: the font menu
    kCellIconOrPlain = 0x4,     // label: an icon at the left; menu: painted as plain text
    kCellButton = 0x8,          // label: a button at the left
    kCellChoose = 0x10,         // label button: "choose" a file or folder; font menu: "Show Fonts" disabled
    kCellView = 0x20,           // label button: "view"; font menu: a "Clear" item
    kCellModalEditor = 0x40,    // label button opens a modal text editor; menu: the style menu
    kCellUnitDrag = 0x80,       // label: fractional number dragging, the value carries a unit
    kCellFractionalDrag = 0x100,
    kCellIntegerDrag = 0x200,
    kCellNoDoubleClick = 0x400,
    kCellEnumeration = 0x800,   // label: the up/down marker, a value menu on press-and-hold, "Other..."
    kCellDisabled = 0x1000,
    kCellFiltered = 0x2000,
    kCellString = 0x4000,       // label: a committed text is one string object
    kCellUnits = 0x8000,        // label: the value's last atom is a unit, with a unit menu
    kCellSetClear = 0x10000,    // label button: "set" when empty, "clear" with text
};

// The component kinds.
enum CellKind : int64_t { kCheckBoxCell = 1, kLabelCell = 2, kSliderCell = 3, kColourCell = 4, kMenuCell = 5 };

class DataTableComponent : public juce::Component {
public:
    DataTableComponent(DataViewComponent &owner, int64_t flags, t_symbol *option);
    ~DataTableComponent() override = default;

    void setCell(t_jdataview_section *section, int position, int columnId);
    t_jdataview_section *section() const { return section_; }
    int position() const { return position_; }
    int columnId() const { return columnId_; }
    int64_t flags() const { return flags_; }
    t_symbol *option() const { return option_; }
    DataViewComponent &owner() const { return owner_; }

    // Reads the cell from the client again.
    virtual void refresh() = 0;
    // Selects the cell's row alone and tells the client "selected".
    virtual void selectRow();
    virtual void mouseHeld() {}
    virtual void contextClick();
    // Starts editing as Return asks; false when the cell does not edit.
    virtual bool startEditing() { return false; }
    virtual void setRowId(t_rowref id) { rowId_ = id; }
    virtual t_rowref getRowId() const { return rowId_; }
    virtual void showEditor() {}
    virtual bool isEditing() const { return false; }
    virtual bool hasCustomPaint() const { return false; }
    virtual void closePopup() {}
    // The text editor of a label being edited, else null.
    virtual juce::TextEditor *activeEditor() const { return nullptr; }

    void paint(juce::Graphics &g) override;
    void resized() override {}

    // The millisecond counter at the component's making, or at the last
    // input attempt while a popup was modal.
    uint32_t creationTime = 0;
    // The kind it was made as.
    int64_t kind = 0;

protected:
    DataViewComponent &owner_;
    t_jdataview_section *section_ = nullptr;
    int position_ = -1;
    int columnId_ = -1;
    t_rowref rowId_ = nullptr;
    int64_t flags_;
    t_symbol *option_;
};

// An interface text through the translation, for the toolkit.
juce::String translatedText(const char *text);

// A new component of the kind (null for a kind without one).
std::unique_ptr<DataTableComponent> makeCellComponent(int64_t kind, DataViewComponent &owner, int64_t flags,
                                                      t_symbol *option);

} // namespace tessel::dataview
