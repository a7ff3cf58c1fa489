// A vertical list of equally tall rows that an object of the patcher (the
// owner) draws itself: every paint, click, mouse move, selection, hint,
// drag and drop on a row becomes a named message to the owner, the row's
// index first. The rows are items of a tree view under a hidden root; the
// draglist object makes one per patcher view and rebuilds its rows on
// "refresh". Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "tessel/kernel/types.h"

namespace tessel::uikit {

class PlaylistComponent;

class PlaylistItem : public juce::TreeViewItem {
public:
    PlaylistItem(PlaylistComponent &component, int index) : component_(component), index_(index) {}
    int getIndex() const { return index_; }
    double lastPaintedWidth() const { return width_; }

    bool mightContainSubItems() override { return index_ < 0; }
    int getItemHeight() const override;
    void paintItem(juce::Graphics &g, int width, int height) override;
    void itemClicked(const juce::MouseEvent &e) override;
    void itemDoubleClicked(const juce::MouseEvent &e) override;
    void itemSelectionChanged(bool selected) override;
    juce::String getTooltip() override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInFileDrag(const juce::StringArray &files) override;
    void filesDropped(const juce::StringArray &files, int insertIndex) override;
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &source) override;
    void itemDropped(const juce::DragAndDropTarget::SourceDetails &source, int insertIndex) override;

private:
    // The drop's target row and whether it lands on a row rather than
    // between rows.
    void dropTarget(int insertIndex, t_atom_long &target, t_atom_long &onItem) const;

    PlaylistComponent &component_;
    int index_;
    double width_ = 0;
};

class PlaylistComponent : public juce::Component {
public:
    PlaylistComponent(t_object *view, t_object *creator, t_object *owner);
    ~PlaylistComponent() override;

    void rebuildItems();
    PlaylistItem *getRootItem() const { return root_.get(); }
    t_object *getView() const { return view_; }
    t_object *getOwner() const { return owner_; }
    // The draglist object that made the component.
    t_object *getCreator() const { return creator_; }
    juce::TreeView &tree() { return *tree_; }
    juce::Point<int> getLastMouseUpPosition() const;
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    // The colour behind the rows (the owner's "bgcolor" at construction).
    void setBackgroundColour(juce::Colour c) {
        background_ = c;
        repaint();
    }

    void paint(juce::Graphics &g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress &) override { return false; }

    static constexpr double kDefaultRowHeight = 30.0;

private:
    class MouseTracker;
    std::unique_ptr<PlaylistItem> root_;
    std::unique_ptr<juce::TreeView> tree_;
    t_object *view_, *creator_, *owner_;
    juce::Colour background_, elementColour_;
    double rowHeight_ = kDefaultRowHeight;
    std::unique_ptr<MouseTracker> mouseTracker_;
};

} // namespace tessel::uikit
