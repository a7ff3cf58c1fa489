// The defaults of the hierarchical list model: the translated show-more
// texts, the interface fonts, the disclosure triangle and the show-more
// drawing.
#include "uikit/hierarchical_list_box_model.h"

#include "graphics/look_and_feel.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/translation.h"

namespace tessel::uikit {

// The text names what a click would do, not the present state, so an expanded item reads "Show
// Less".
juce::String HierarchicalListBoxModel::getShowMoreText(void *item) {
    return kernel::toolkitText(str_tr(isItemExpanded(item) ? "Show Less" : "Show More"));
}

juce::Font HierarchicalListBoxModel::getHeaderFont(void *) {
    return graphics::interfaceFont(kDefaultFontHeight, juce::Font::bold);
}

juce::Font HierarchicalListBoxModel::getRowFont(void *, int) {
    return graphics::interfaceFont(kDefaultFontHeight, juce::Font::plain);
}

// The triangle's colour comes through the virtual getHeaderTextColour, so a model that overrides
// that colour recolours the triangle too.
void HierarchicalListBoxModel::paintDisclosure(void *item, juce::Graphics &g, int, int height, bool open,
                                               bool selected) {
    graphics::TesselLookAndFeel::drawDisclosureTriangle(g, getHeaderTextColour(item, selected), height, open);
}

void HierarchicalListBoxModel::paintShowMore(void *item, juce::Graphics &g, int width, int height) {
    const juce::String text = getShowMoreText(item);
    // Measured in the font g holds now, so the caller must set the header's font first. With a
    // width of 200 and a text 60 wide, the text starts at 135 and ends 5 short of the right edge.
    const int w = g.getCurrentFont().getStringWidth(text);
    g.drawText(text, width - w - 5, 0, w + 5, height, juce::Justification::centredLeft, true);
}

juce::Colour HierarchicalListBoxModel::defaultRowBackground(int row, bool selected) {
    if (selected) return kSelectedRow;
    // Rows count within their item, so row 0 of an item takes the even colour wherever the item
    // stands in the list.
    return (row & 1) ? kOddRow : kEvenRow;
}

juce::Colour HierarchicalListBoxModel::getRowBackground(void *, int row, bool selected) {
    return defaultRowBackground(row, selected);
}

} // namespace tessel::uikit
