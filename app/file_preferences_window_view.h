// The table component of the File Preferences window: the four columns of
// the path slots, read cell by cell from the viewer object's client
// messages, with text editors and check boxes where the viewer offers them.
// The controller's commands are the buttons of the window's toolbar, which
// this table tells when the selection changes what they may do.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "tessel/kernel/types.h"

namespace tessel::app {

class FilePreferencesView : public juce::Component,
                            public juce::FileDragAndDropTarget,
                            private juce::TableListBoxModel {
public:
    explicit FilePreferencesView(t_object *viewer);
    ~FilePreferencesView() override;

    // Reads the row count again and redraws.
    void refresh();

    juce::TableListBox &table() { return table_; }
    // The editor component of a cell, when the cell has one (a label for
    // texts, a toggle for the subfolders flag); row is the slot number.
    juce::Component *cellComponent(const std::string &column, int row);

    void resized() override;

    // Folders dropped on a row's path cell become that slot's folder, as if
    // typed in; the cell's file types say what it takes.
    bool isInterestedInFileDrag(const juce::StringArray &files) override;
    void filesDropped(const juce::StringArray &files, int x, int y) override;

    // Column ids, in the table's order.
    enum Column { kSlot = 1, kName, kPath, kRecursive };

private:
    int getNumRows() override;
    void paintRowBackground(juce::Graphics &g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics &g, int row, int column, int width, int height, bool selected) override;
    juce::Component *refreshComponentForCell(int row, int column, bool selected,
                                             juce::Component *existing) override;
    void selectedRowsChanged(int lastRowSelected) override;

    // The window's toolbar asks the controller again which commands it
    // enables (the selection decides two of them).
    void updateCommands();
    void sendValue(int column, int row, bool flag, const juce::String &text);

    t_object *viewer_;
    juce::TableListBox table_;
    int shownRows_ = 0;
};

} // namespace tessel::app
