// The defaults of the hierarchical table model: the show-more texts with
// their counts, the header font and the row backgrounds it shares with the
// list model.
#include "uikit/hierarchical_table_list_box_model.h"

#include "graphics/look_and_feel.h"
#include "uikit/hierarchical_list_box_model.h"

namespace tessel::uikit {

juce::String HierarchicalTableListBoxModel::getShowMoreText(void *item) {
    const int limit = getCollapsedRowLimit(item), rows = getNumRows(item);
    if (isItemExpanded(item)) return juce::String::formatted("Show First %d Results", limit);
    return juce::String::formatted("Show %d More", truncates(limit, rows) ? rows - limit : 0);
}

juce::Font HierarchicalTableListBoxModel::getHeaderFont(void *) {
    return graphics::interfaceFont(kDefaultHeaderFontHeight, juce::Font::bold);
}

juce::Colour HierarchicalTableListBoxModel::getRowBackground(void *, int row, bool selected) {
    return HierarchicalListBoxModel::defaultRowBackground(row, selected);
}

} // namespace tessel::uikit
