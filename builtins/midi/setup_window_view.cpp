// The MIDI Setup table: a toolkit table over the device viewer's rows. The
// texts and values come from the viewer's cell messages; a toggled check
// box or a chosen menu item is sent back as the column's value message,
// which changes the port, and the table reads it again.
#include "builtins/midi/setup_window_view.h"

#include "builtins/midi/setup_window.h"
#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/symbol.h"

namespace tessel::midi {

namespace {

// One column of the table: the key the viewer's cell messages use, the heading shown to the user,
// the starting width with its limits, and whether the user may hide it.
struct ColumnDefinition {
    const char *name;
    const char *label;
    int width, narrowest, widest;
    bool hideable;
};

// The order must match the Column enum, because a column's id is its position here plus one:
// kAbbrev is 4 and so reads kColumns[3], "abbrev".
const ColumnDefinition kColumns[] = {
    {"kind", "Type", 50, 40, 80, false},     {"enable", "On", 29, 21, 50, false},
    {"name", "Name", 180, 50, 280, true},    {"abbrev", "Abbrev", 60, 30, 140, true},
    {"offset", "Offset", 60, 30, 100, false},
};

const char *columnName(int id) { return id >= 1 && id <= 5 ? kColumns[id - 1].name : ""; }

// The cell editors know their row and column through their component ids.
juce::String cellId(int row, int column) { return juce::String(row) + ":" + juce::String(column); }

} // namespace

// The viewer is borrowed, not owned, and must outlive this view. It is set before the body runs,
// since setModel already asks for the row count through it.
MidiSetupView::MidiSetupView(t_object *viewer) : viewer_(viewer) {
    table_.setModel(this);
    table_.setRowHeight(21);
    auto &header = table_.getHeader();
    int id = 1;
    for (const ColumnDefinition &c : kColumns) {
        int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
        if (c.hideable) flags |= juce::TableHeaderComponent::appearsOnColumnMenu;
        // Only the label is translated; the name stays as it is, being the key sent to the viewer.
        header.addColumn(tessel::kernel::toolkitText(str_tr(c.label)), id++, c.width, c.narrowest, c.widest, flags);
    }
    // Below the last row the table shows the rows' own colour.
    table_.setColour(juce::ListBox::backgroundColourId,
                     graphics::toolkitColour(viewerRowColour(viewer_, nullptr, false)));
    addAndMakeVisible(table_);
    // Calls resized(), which gives the table its bounds. The starting widths add up to 50 + 29 +
    // 180 + 60 + 60 = 379, so all columns fit in 400.
    setSize(400, 400);
}

// Detaches the model first, so that the table cannot call back into a view that is being torn
// down.
MidiSetupView::~MidiSetupView() { table_.setModel(nullptr); }

// updateContent fetches the row count and refreshes the cell editors; repaint covers the cells
// that are drawn as text.
void MidiSetupView::refresh() {
    table_.updateContent();
    repaint();
}

void MidiSetupView::resized() { table_.setBounds(getLocalBounds()); }

// Asks the viewer for its rows at each call, so an index always means the present list. A row that
// is gone gives null, which callers must expect. The sign is tested before the cast, which would
// turn -1 into a huge index.
t_object *MidiSetupView::rowObject(int row) const {
    std::vector<t_object *> rows = deviceViewerRows(viewer_);
    return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : nullptr;
}

int MidiSetupView::getNumRows() { return int(deviceViewerRows(viewer_).size()); }

void MidiSetupView::paintRowBackground(juce::Graphics &g, int row, int, int, bool selected) {
    t_jrgba c = viewerRowColour(viewer_, rowObject(row), selected);
    g.fillAll(graphics::toolkitColour(c));
}

void MidiSetupView::paintCell(juce::Graphics &g, int row, int column, int width, int height, bool) {
    t_object *r = rowObject(row);
    // These columns hold editor components, so text drawn here would lie beneath them.
    if (!r || column == kEnable || column == kAbbrev || column == kOffset) return;
    g.setColour(graphics::toolkitColour(viewerTextColour(viewer_)));
    g.drawText(tessel::kernel::toolkitText(viewerCellText(viewer_, columnName(column), r).c_str()), 4, 0, width - 6,
               height, juce::Justification::centredLeft, true);
}

// The table hands over the cell's former component and takes ownership of what is returned. A
// component of the right kind is reused; any other must be deleted here, as the table no longer
// does so.
juce::Component *MidiSetupView::refreshComponentForCell(int row, int column, bool, juce::Component *existing) {
    t_object *r = rowObject(row);
    if (!r || (column != kEnable && column != kAbbrev && column != kOffset)) {
        delete existing;
        return nullptr;
    }
    const char *name = columnName(column);
    if (column == kEnable) {
        auto *toggle = dynamic_cast<juce::ToggleButton *>(existing);
        if (!toggle) {
            delete existing;
            toggle = new juce::ToggleButton;
        }
        toggle->setComponentID(cellId(row, column));
        juce::Colour text = graphics::toolkitColour(viewerTextColour(viewer_));
        toggle->setColour(juce::ToggleButton::tickColourId, text);
        toggle->setColour(juce::ToggleButton::tickDisabledColourId, text.withAlpha(0.5f));
        // Set without notification: this only mirrors the port's state, and must not be sent back
        // as if the user had clicked.
        toggle->setToggleState(viewerCellValue(viewer_, name, r) != 0, juce::dontSendNotification);
        // Bound anew at each refresh because a reused toggle may now serve another row. The port
        // is looked up at the click, so a click on a vanished row does nothing.
        toggle->onClick = [this, row, toggle] {
            if (t_object *target = rowObject(row)) viewerSetValue(viewer_, "enable", target, toggle->getToggleState());
        };
        return toggle;
    }
    auto *menu = dynamic_cast<juce::ComboBox *>(existing);
    if (!menu) {
        delete existing;
        menu = new juce::ComboBox;
    }
    menu->setComponentID(cellId(row, column));
    menu->clear(juce::dontSendNotification);
    // Item ids start at 1 because a combo box reserves 0 for "nothing selected". Values are
    // indexes from 0, so value 2 selects the item with id 3.
    int item = 1;
    for (const std::string &text : viewerCellMenu(viewer_, name, r))
        menu->addItem(tessel::kernel::toolkitText(text.c_str()), item++);
    // The value picked is the item's index.
    menu->setSelectedItemIndex(int(viewerCellValue(viewer_, name, r)), juce::dontSendNotification);
    std::string column_ = name;
    menu->onChange = [this, row, menu, column_] {
        if (t_object *target = rowObject(row)) viewerSetValue(viewer_, column_.c_str(), target, menu->getSelectedItemIndex());
    };
    return menu;
}

// An unknown column name leaves the id at 0, which no column has.
juce::Component *MidiSetupView::cellComponent(const std::string &column, int row) {
    int id = 0;
    for (int i = 0; i < 5; ++i)
        if (column == kColumns[i].name) id = i + 1;
    return table_.getCellComponent(id, row);
}

} // namespace tessel::midi
