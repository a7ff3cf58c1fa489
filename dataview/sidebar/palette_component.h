// What an object palette shows in one patcher view: a tree whose category
// rows open and close, each holding one grid of icons, with the keyboard
// moving through the grid. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "dataview/sidebar/object_palette.h"
#include "dataview/sidebar/palette_geometry.h"

namespace tessel::dataview {

// One icon of one view: copied from its item info.
struct PaletteIcon {
    juce::String caption, action, digest;
    t_jsvg *drawing = nullptr; // shared, not owned
    juce::Font font;

    explicit PaletteIcon(const PaletteItemInfo &info);
    PaletteIconRects layout(juce::Rectangle<float> cell, bool clamp) const;
    void paint(juce::Graphics &g, juce::Rectangle<float> cell, bool selected) const;
    void drawContent(juce::Graphics &g, const PaletteIconRects &r, juce::Colour labelColour) const;
    // The object data's badge for the caption, over the icon's top right.
    void drawBadge(juce::Graphics &g, const PaletteIconRects &r, t_symbol *badge) const;
    bool hitTest(juce::Rectangle<float> cell, juce::Point<float> p) const;
};

struct PaletteIconList {
    juce::String category;
    std::vector<PaletteIcon> icons;
};

class PaletteContainedComponent;

class PaletteContainerItem : public juce::TreeViewItem {
public:
    PaletteContainerItem(const juce::String &name, t_iconpalette *box);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return name_; }
    void itemOpennessChanged(bool) override;
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return kHeight; }
    bool canBeSelected() const override { return true; }
    void paintItem(juce::Graphics &g, int width, int height) override;
    void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour,
                              bool isMouseOver) override;
    void itemSelectionChanged(bool selected) override;
    const juce::String &name() const { return name_; }

    static constexpr int kHeight = 22;

private:
    juce::String name_;
    t_iconpalette *box_;
};

class PaletteGridItem : public juce::TreeViewItem {
public:
    PaletteGridItem(std::unique_ptr<PaletteIconList> icons, t_iconpalette *box);
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return icons_->category + icons_->category; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override;
    bool canBeSelected() const override { return true; }
    void paintItem(juce::Graphics &g, int width, int height) override;
    void itemClicked(const juce::MouseEvent &e) override;
    void itemDoubleClicked(const juce::MouseEvent &e) override;
    void itemSelectionChanged(bool) override {}
    // Starts the drag of the selected icon, shown alone, itself; the tree
    // then has nothing to drag.
    juce::var getDragSourceDescription() override;

    PaletteGrid grid() const;
    int selectedIcon() const { return selected_; }
    void setSelectedIcon(int index);
    int iconCount() const { return int(icons_->icons.size()); }
    // True when the key moved the selection within the grid.
    bool moveSelection(PaletteMove move);
    // Tells the tree of the new selection: the other grids lose theirs and
    // the palette's "selectedname" follows.
    void selectionChanged();
    const PaletteIconList &icons() const { return *icons_; }

private:
    std::unique_ptr<PaletteIconList> icons_;
    t_iconpalette *box_;
    int lastWidth_ = 0;
    int selected_ = -1;
};

class PaletteContainedComponent : public juce::Component {
public:
    explicit PaletteContainedComponent(t_iconpalette *box);
    ~PaletteContainedComponent() override;

    void rebuild();
    void saveOpenStates();
    void restoreOpenStates();
    void scrollToCategory(t_symbol *name);
    void discloseCategory(t_symbol *name);
    // The icons of every open category.
    int count() const;
    void itemsChanged();
    bool firstBuildPending() const { return firstBuildPending_; }
    juce::TreeView &tree() { return tree_; }
    // Every grid of the tree, in order.
    std::vector<PaletteGridItem *> grids() const;

    void resized() override;
    bool keyPressed(const juce::KeyPress &key) override;

private:
    t_iconpalette *box_;
    juce::TreeView tree_;
    std::unique_ptr<PaletteContainerItem> root_;
    bool firstBuildPending_ = true;
};

} // namespace tessel::dataview
