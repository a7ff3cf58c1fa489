// What the dictionary viewer shows in one patcher view: a tree of a
// dictionary's entries in key order, nested dictionaries and arrays that
// hold objects as branches, plain values as rows of the key, a colon and
// the value, striped in the box's colours. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "tessel/kernel/types.h"

namespace tessel::dataview {

struct t_dictview;

class DictionaryViewComponent : public juce::Component {
public:
    explicit DictionaryViewComponent(t_dictview *box);
    ~DictionaryViewComponent() override;

    // Rebuilds the tree from the box's dictionary.
    void refresh();
    juce::TreeView &tree() { return tree_; }
    juce::TreeViewItem *root() { return root_.get(); }

    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    t_dictview *box_;
    juce::TreeView tree_;
    std::unique_ptr<juce::TreeViewItem> root_;
};

// Adds the dictionary's entries under the parent item.
void addDictionaryEntries(juce::TreeViewItem *parent, t_dictionary *d, t_dictview *box);

// The texts of a tree item for tests and the painting: a branch's name, or a
// leaf's "name: value".
juce::String dictionaryItemText(juce::TreeViewItem *item);

} // namespace tessel::dataview
