// The "results" box: a scrolling list whose every row comes from another
// object, its controller, asked by direct calls named "<prefix>_<word>"
// ("results_count", "filtertab_getitem" ...). The box's view is a toolkit
// list whose model turns the list's questions into those calls; each row
// holds an optional preview component the controller gives (a play circle
// for a sound file) and paints the row's text beside it. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>

#include "tessel/box/jbox.h"
#include "tessel/kernel/types.h"

namespace tessel::browser {

class ResultsComponent;

struct t_results {
    t_jbox box;
    ResultsComponent *component; // the newest view's; null before one is made
    t_object *controller;        // bound to "controllername" when the box was made
    t_symbol *controllername;
    t_symbol *prefix;
    t_symbol *kind;
    char multiselect;
};

// The list model: every question goes to the controller.
class Results : public juce::ListBoxModel {
public:
    Results(t_results *box, ResultsComponent *component) : box_(box), component_(component) {}

    // The prefixed selector of a word, made once per word.
    t_symbol *selector(const char *word);
    t_object *controller() const { return box_->controller; }
    t_results *box() const { return box_; }

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
    juce::Component *refreshComponentForRow(int row, bool selected, juce::Component *existing) override;
    void listBoxItemClicked(int row, const juce::MouseEvent &e) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent &e) override;
    void selectedRowsChanged(int lastRowSelected) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;

    // Paints a row with its text from x0 on (the preview's width, or 0).
    void paintRow(int row, juce::Graphics &g, int x0, int width, int height, bool selected);
    void showContextMenu(int row);
    bool hasSubmenu(int row);

private:
    t_results *box_;
    ResultsComponent *component_;
    std::map<std::string, t_symbol *> names_;
};

class ResultsComponent : public juce::Component {
public:
    explicit ResultsComponent(t_results *box);
    ~ResultsComponent() override;

    juce::ListBox &list() { return list_; }
    Results &model() { return *model_; }
    void resized() override;

private:
    std::unique_ptr<Results> model_;
    juce::ListBox list_;
};

// One row: the preview at its left, the text beside it.
class ResultsRowComponent : public juce::Component {
public:
    ResultsRowComponent(ResultsComponent *list, juce::Component *preview);
    ~ResultsRowComponent() override;

    void setRow(int row, bool selected);
    int row() const { return row_; }
    juce::Component *preview() const { return preview_.get(); }

    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    ResultsComponent *list_;
    std::unique_ptr<juce::Component> preview_;
    int row_ = -1;
    bool selected_ = false;
    bool dragging_ = false;
};

} // namespace tessel::browser
