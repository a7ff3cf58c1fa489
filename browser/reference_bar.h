// The reference bar: the box "refbar" holds reference sections (a key, a
// label and elements) and shows them in each patcher view as a
// refbarComponent, a hierarchical list driven by a refbar model that reads
// the box's sections directly. A chosen row sets the box's "selectedname"
// (the element's name) and "selecteditem" (the section's key and the
// name); a double click opens an element meant to open here. Main thread
// only.
#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/model_list_component.h"
#include "browser/reference_entries.h"
#include "browser/reference_groups_model.h"
#include "tessel/box/jbox.h"
#include "uikit/hierarchical_list_box.h"

namespace tessel::browser {

class refbarComponent;

struct t_refbar {
    t_jbox box;
    std::vector<t_refsection *> *sections; // owned
    juce::Component::SafePointer<refbarComponent> *component; // the one made last
    t_symbol *filtertext;
    t_symbol *selectedname;
    t_symbol *selecteditem[2];
};

class refbar : public ReferenceGroupsModel {
public:
    explicit refbar(t_object *owner) : owner_(owner) {}

    int getNumItems() override;
    void *getItem(int index) override;
    juce::String getItemName(void *item) override;
    int getCollapsedRowLimit(void *) override { return kCollapsedRows; }
    bool showsRowCount(void *) override { return false; }
    juce::Font getHeaderFont(void *item) override;
    void rowClicked(void *item, int row, const juce::MouseEvent &) override { rowSelected(item, row); }
    void rowDoubleClicked(void *item, int row, const juce::MouseEvent &) override;
    void rowSelected(void *item, int row) override;
    bool paintRow(void *item, int row, juce::Graphics &g, int width, int height, bool selected) override;
    bool paintHeader(void *item, juce::Graphics &g, int width, int height, bool selected) override;
    juce::Colour getHeaderBackground(void *, bool) override;
    juce::Colour getHeaderTextColour(void *, bool) override;
    int getRowHeight() override { return kRowHeight; }

    // The row's background: selected, odd and even rows.
    static juce::Colour rowBackground(int row, bool selected);

    static constexpr int kCollapsedRows = 150, kRowHeight = 24;

private:
    t_refgroup *groupOf(void *item) override;
    ReferenceRow rowOf(const t_refelement *e) override { return refbarRowOf(e); }
    t_refbar *box() const;
    t_object *owner_;
};

class refbarComponent : public ModelListComponent<refbar> {
public:
    explicit refbarComponent(t_refbar *owner) : ModelListComponent(&owner->box.b_ob) {}
};

void refbar_initclass();
// The box's sections, for its owner to fill; null for what is no refbar box.
t_refbar *refbar_of(t_object *box);
void refbar_clear(t_refbar *x);
// A new section at the end, owned by the box.
t_refsection *refbar_addsection(t_refbar *x, t_symbol *key, t_symbol *label);
// Shows the elements whose name holds the text (all for the empty text)
// and refreshes the views.
void refbar_filter(t_refbar *x, t_symbol *text);
// Scrolls the views to the section with the key.
void refbar_scrolltocategory(t_refbar *x, t_symbol *key);

} // namespace tessel::browser
