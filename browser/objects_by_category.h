// The view of an "obc" box: one hierarchical list box whose model reads the
// box's categories and objects straight from its record, each category a
// header that opens and closes, showing ten objects until asked for all.
// The model tells the box of selections, clicks, double clicks and open or
// closed categories; the component opens categories and remembers which
// were open, for the whole run, by category name. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "browser/obc_record.h"
#include "uikit/hierarchical_list_box.h"
#include "uikit/hierarchical_list_box_model.h"

namespace tessel::browser {

class ObjectsByCategory : public uikit::HierarchicalListBoxModel {
public:
    static constexpr int kCollapsedLimit = 10;

    explicit ObjectsByCategory(t_obc *box) : box_(box) {}

    int getNumItems() override;
    void *getItem(int index) override;
    bool isItemOpen(void *item) override;
    void setItemOpen(void *item, bool open) override;
    bool isItemExpanded(void *item) override;
    void setItemExpanded(void *item, bool expanded) override;
    bool hasHeader(void *item) override;
    int getNumRows(void *item) override;
    juce::String getItemName(void *item) override;
    int getCollapsedRowLimit(void *) override { return kCollapsedLimit; }
    void getRowContent(void *item, int row, juce::Image &icon, juce::String &text, juce::String &detail) override;
    void rowClicked(void *item, int row, const juce::MouseEvent &e) override;
    void rowDoubleClicked(void *item, int row, const juce::MouseEvent &e) override;
    void rowSelected(void *item, int row) override;
    bool paintHeader(void *item, juce::Graphics &g, int width, int height, bool selected) override;
    juce::String getDragDescription(void *item, const juce::SparseSet<int> &rows) override;

    // "Filters (10 of 25)", or "Filters (25)" when it shows all.
    static juce::String headerTitle(const t_obc_category &category);
    // A click with the program's modifier bits: bit 4 also asks for the
    // object's help ("iconaltclicked").
    void itemClicked(void *item, int row, long modifiers);

private:
    t_obc_item *itemAt(void *item, int row) const;

    t_obc *box_;
};

class ObjectsByCategoryComponent : public juce::Component {
public:
    explicit ObjectsByCategoryComponent(t_obc *box);
    ~ObjectsByCategoryComponent() override;

    void resized() override;

    void openAll();
    void openOne(t_symbol *category);
    void rememberOpenStates();
    void restoreOpenStates();
    // The list shows the record again (after the box changed its content).
    void contentChanged();

    uikit::HierarchicalListBox &listBox() { return *list_; }

private:
    void refresh();

    t_obc *box_;
    std::unique_ptr<ObjectsByCategory> model_;
    std::unique_ptr<uikit::HierarchicalListBox> list_; // deleted before the model
};

} // namespace tessel::browser
