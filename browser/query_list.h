// The query list: the box "querylist" shows the results of the query
// kinds, one section per kind in the order of the global query-kind
// table, as a QueryListComponent, a hierarchical list driven by a
// QueryList model. A chosen row sets the box's "selectedname"; a double
// click hands the row's element to the box as a "fakedrag", which puts it
// into the front patcher as a drop would. A kind is an object of the
// nobox class "querykind" (its "getlabel" answers its name); it joins the
// table when made and leaves it when freed. The runtime runs no canned
// queries and ships no kinds, so the table holds only the kinds made by
// name. Main thread only.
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

struct t_querykind {
    t_object ob;
    t_symbol *name;
    t_refgroup group;
};

// A new kind of that name at the end of the table.
t_querykind *querykind_new(t_symbol *name);
// The table, in order.
const std::vector<t_querykind *> &querykind_table();

class QueryListComponent;

struct t_querylist {
    t_jbox box;
    juce::Component::SafePointer<QueryListComponent> *component; // the one made last
    t_symbol *selectedname;
};

class QueryList : public ReferenceGroupsModel {
public:
    explicit QueryList(t_object *owner) : owner_(owner) {}

    int getNumItems() override;
    void *getItem(int index) override;
    juce::String getItemName(void *item) override;
    int getCollapsedRowLimit(void *) override { return kCollapsedRows; }
    void rowClicked(void *item, int row, const juce::MouseEvent &) override { rowSelected(item, row); }
    void rowDoubleClicked(void *item, int row, const juce::MouseEvent &) override { doubleClick(item, row); }
    void rowSelected(void *item, int row) override;
    bool paintRow(void *item, int row, juce::Graphics &g, int width, int height, bool selected) override;
    bool paintHeader(void *item, juce::Graphics &g, int width, int height, bool selected) override;
    int getRowHeight() override { return kRowHeight; }

    // The row's element as the one item of a fresh drag, handed to the
    // owner as "fakedrag".
    void doubleClick(void *item, int row);
    // The header's label: the name and the row count.
    juce::String headerLabel(void *item);

    static constexpr int kCollapsedRows = 10, kRowHeight = 22;

private:
    t_refgroup *groupOf(void *item) override;
    ReferenceRow rowOf(const t_refelement *e) override { return queryRowOf(e); }
    t_querylist *box() const;
    t_object *owner_;
};

class QueryListComponent : public ModelListComponent<QueryList> {
public:
    explicit QueryListComponent(t_querylist *owner) : ModelListComponent(&owner->box.b_ob) {}
};

void querykind_initclass();
void querylist_initclass();
t_querylist *querylist_of(t_object *box);
// Shows each kind's elements whose name holds the text and refreshes the
// views.
void querylist_filter(t_querylist *x, t_symbol *text);

} // namespace tessel::browser
