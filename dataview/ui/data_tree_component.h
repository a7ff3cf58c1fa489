// A toolkit tree view whose nodes take everything they show and do from
// the callbacks of the data tree object that owns them: their text, colour
// and style, whether they can have children, and what a click, a double
// click, a selection or opening and closing a node does. Each callback is
// called with the owner's user data and the node's item object. Deleting a
// node tells its item object "free_cb". Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/kernel/types.h"

namespace tessel::dataview {

// The callbacks, with the tree object (the user data) first.
struct DataTreeCallbacks {
    void (*openState)(t_object *tree, t_object *item, long open) = nullptr;
    void (*click)(t_object *tree, t_object *item, long x, long y) = nullptr;
    void (*doubleClick)(t_object *tree, t_object *item, long x, long y) = nullptr;
    void (*selection)(t_object *tree, t_object *item, long selected) = nullptr;
    // Set: the nodes paint nothing themselves.
    void (*customPaint)(t_object *tree, t_object *item, void *graphics, long width, long height) = nullptr;
    // The node's text as a new kernel block (the node frees it), or null.
    void (*text)(t_object *tree, t_object *item, char **text, long *length) = nullptr;
    void (*colour)(t_object *tree, t_object *item, t_jrgba *colour) = nullptr;
    void (*style)(t_object *tree, t_object *item, long *style, long *justification) = nullptr;
    // Writes a non-zero first byte when the node can have children.
    void (*children)(t_object *tree, t_object *item, char *flags) = nullptr;
};

class DataTreeComponent : public juce::TreeView {
public:
    explicit DataTreeComponent(t_object *userData);
    ~DataTreeComponent() override;

    t_object *userData() const { return userData_; }
    DataTreeCallbacks callbacks;

private:
    t_object *userData_;
};

class DataTreeItemComponent : public juce::TreeViewItem {
public:
    DataTreeItemComponent(t_object *item, t_symbol *name, void *data);
    ~DataTreeItemComponent() override;

    t_object *item() const { return item_; }
    t_symbol *name() const { return name_; }
    void *data() const { return data_; }

    bool mightContainSubItems() override;
    void itemOpennessChanged(bool isNowOpen) override;
    void paintItem(juce::Graphics &g, int width, int height) override;
    void itemClicked(const juce::MouseEvent &e) override;
    void itemDoubleClicked(const juce::MouseEvent &e) override;
    void itemSelectionChanged(bool isNowSelected) override;

    static constexpr int kHeight = 20;

private:
    DataTreeComponent *tree() const;

    t_object *item_;
    t_symbol *name_;
    void *data_;
};

} // namespace tessel::dataview
