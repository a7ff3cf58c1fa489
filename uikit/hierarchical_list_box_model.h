// What a hierarchical list box asks of its owner: items (sections) with an
// optional header row and a number of rows each, and how they look and
// answer clicks and keys. Every operation has a default, so an owner
// overrides only what it needs; the defaults are the look the completion
// popup, the snapshot list and the browsers' lists share. Items are opaque
// to the list box; rows count from 0 within their item. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/hierarchical_items_model.h"

namespace tessel::uikit {

class HierarchicalListBoxModel : public HierarchicalItemsModel {
public:
    // Layout: HierarchicalItemsModel's, and the show-more text.
    virtual juce::String getShowMoreText(void *item);
    virtual bool showsRowCount(void * /*item*/) { return true; }
    virtual juce::Font getHeaderFont(void *item);

    // Content of a row.
    virtual void getRowContent(void * /*item*/, int /*row*/, juce::Image & /*icon*/, juce::String & /*text*/,
                               juce::String & /*detail*/) {}
    virtual juce::Font getRowFont(void *item, int row);

    // Events.
    virtual void rowClicked(void * /*item*/, int /*row*/, const juce::MouseEvent &) {}
    virtual void rowDoubleClicked(void * /*item*/, int /*row*/, const juce::MouseEvent &) {}
    // True when the model handled the click itself.
    virtual bool headerClicked(void * /*item*/, const juce::MouseEvent &) { return false; }
    virtual void rowSelected(void * /*item*/, int /*row*/) {}
    // After a header toggled the open or expanded state.
    virtual void itemOpenChanged(void * /*item*/) {}
    virtual void itemExpandedChanged(void * /*item*/) {}

    // Painting: true from paintRow or paintHeader means the model painted
    // it and the list box paints nothing more.
    virtual bool paintRow(void * /*item*/, int /*row*/, juce::Graphics &, int /*width*/, int /*height*/,
                          bool /*selected*/) {
        return false;
    }
    virtual bool paintHeader(void * /*item*/, juce::Graphics &, int /*width*/, int /*height*/, bool /*selected*/) {
        return false;
    }
    virtual void paintDisclosure(void *item, juce::Graphics &g, int width, int height, bool open, bool selected);
    // Draws the show-more text right-aligned in the graphics' current font
    // and colour.
    virtual void paintShowMore(void *item, juce::Graphics &g, int width, int height);
    virtual juce::Component *getRowComponent(void * /*item*/, int /*row*/, bool /*selected*/,
                                             juce::Component * /*existing*/) {
        return nullptr;
    }

    // Colours.
    virtual juce::Colour getHeaderBackground(void * /*item*/, bool /*selected*/) { return kHeaderBackground; }
    virtual juce::Colour getHeaderTextColour(void * /*item*/, bool /*selected*/) { return kHeaderText; }
    virtual juce::Colour getRowTextColour(void * /*item*/, int /*row*/, bool /*selected*/) { return kRowText; }
    virtual juce::Colour getRowBackground(void *item, int row, bool selected);

    virtual int getRowHeight() { return kDefaultRowHeight; }

    // Keys.
    virtual bool keyPressed(const juce::KeyPress &) { return false; }
    virtual void deleteKeyPressed(void * /*item*/, int /*row*/) {}
    virtual void returnKeyPressed(void * /*item*/, int /*row*/) {}
    virtual bool wrapsSelection() { return true; }
    virtual bool leavesListAtEnds() { return false; }

    // The description of a drag of the item's selected rows; empty starts
    // no drag.
    virtual juce::String getDragDescription(void * /*item*/, const juce::SparseSet<int> & /*rows*/) { return {}; }
    virtual void paintBackground(juce::Graphics &, juce::Rectangle<int> /*area*/) {}

    static constexpr int kDefaultRowHeight = 20;
    static constexpr float kDefaultFontHeight = 13.0f;
    static inline const juce::Colour kHeaderBackground{211, 211, 211};
    static inline const juce::Colour kHeaderText{85, 85, 85};
    static inline const juce::Colour kRowText{0, 0, 0};
    static inline const juce::Colour kSelectedRow{173, 216, 230};
    static inline const juce::Colour kOddRow{255, 255, 255};
    static inline const juce::Colour kEvenRow{245, 245, 245};

    // The default row background of both list models: selected light
    // blue, else white on odd and white smoke on even rows.
    static juce::Colour defaultRowBackground(int row, bool selected);
};

} // namespace tessel::uikit
