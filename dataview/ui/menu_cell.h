// The value menu cell of a data view (a font menu, a style menu or the
// client's items) and the one way the cells show a menu: in the program's
// menu look with the colours of "inspector_menuheader", over the cell so
// that the current item lies on it (or just below the cell without one),
// with the table's menu-showing flag set while it is open. Main thread.
#pragma once

#include "dataview/ui/data_table_component.h"

namespace tessel::dataview {

// The chosen item's id, or 0. The table and the cell may be gone when it
// returns: callers hold safe pointers across it.
int showCellMenu(DataViewComponent &owner, juce::Component &cell, juce::PopupMenu &menu, int currentIndex);

// What shows the cells' menus in place of the modal popup, when set: the
// tests read the menu built and answer a choice (0 for none).
using CellMenuPresenter = int (*)(const juce::PopupMenu &menu, int currentIndex);
void setCellMenuPresenter(CellMenuPresenter presenter);

class MenuCustomComponent : public DataTableComponent {
public:
    MenuCustomComponent(DataViewComponent &owner, int64_t flags, t_symbol *option);

    void refresh() override;
    bool startEditing() override;
    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;

    // Builds and shows the menu, then sends the choice.
    void openMenu();
    // The text the cell shows.
    juce::String shownText();

private:
    void openFontMenu(const t_atom *value, int64_t count);
    void openStyleMenu(const t_atom *value, int64_t count);
    void openItemMenu();
    void sendChoice(const t_atom &choice);

    int64_t current_ = -1;
};

} // namespace tessel::dataview
