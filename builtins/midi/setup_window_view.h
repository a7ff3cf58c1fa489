// The table of the MIDI Setup window: one row per port (inputs first), the
// columns Type, On, Name, Abbrev and Offset, read cell by cell from the
// device viewer's messages; the On cell is a check box and the Abbrev and
// Offset cells are menus, whose choices go back to the viewer.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "tessel/kernel/types.h"

namespace tessel::midi {

class MidiSetupView : public juce::Component, private juce::TableListBoxModel {
public:
    explicit MidiSetupView(t_object *viewer);
    ~MidiSetupView() override;

    // Reads the rows again and redraws.
    void refresh();
    juce::TableListBox &table() { return table_; }
    // The editor of a cell (a toggle for "enable", a combo box for "abbrev"
    // and "offset"), or null.
    juce::Component *cellComponent(const std::string &column, int row);

    void resized() override;

    enum Column { kKind = 1, kEnable, kName, kAbbrev, kOffset };

private:
    int getNumRows() override;
    void paintRowBackground(juce::Graphics &g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics &g, int row, int column, int width, int height, bool selected) override;
    juce::Component *refreshComponentForCell(int row, int column, bool selected, juce::Component *existing) override;

    t_object *rowObject(int row) const;

    t_object *viewer_;
    juce::TableListBox table_;
};

} // namespace tessel::midi
