// How a data view's table paints: row backgrounds from the selection, the
// client's cell and row colours and the row insets; cell texts with their
// colour, style and indent, or the client's own painting; the stripes that
// go on below the last row; section headers; and, while the pointer moves
// over cells, the clue, the client's enter, move and exit messages and the
// information button.
#include <cmath>

#include "dataview/model/client_protocol.h"
#include "dataview/ui/dataview_component.h"
#include "dataview/ui/dataview_services.h"
#include "dataview/ui/info_button.h"
#include "graphics/look_and_feel.h"
#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"
#include "tessel/graphics/context.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

namespace {

// Multiplies the alpha of the selection colour while the view's "active" attribute reads 0, so a
// fully opaque selection is drawn at 0.8.
constexpr float kInactiveSelectionAlpha = 0.8f;
constexpr float kSelectionBrightening = 0.5f;
constexpr float kGridAlpha = 0.2f;
constexpr int kCellTextX = 4;
// A column sized to its content gets at least the minimum and then the margin: a text 10 pixels
// wide gives 32 + 8 = 40, one of 90 gives 98.
constexpr int kMinAutoWidth = 32, kAutoWidthMargin = 8, kDefaultAutoWidth = 100;

juce::Colour colourOf(const t_jrgba &c) { return graphics::toolkitColour(c); }

using LF = graphics::TesselLookAndFeel;

// Draws one-pixel white lines at the row's upper and lower edge, each only where that side has an
// inset. They lie in the strips the background fill leaves open, so the fill does not cover them.
void separatorLines(juce::Graphics &g, int x, int width, int h, int top, int bottom) {
    g.setColour(juce::Colours::white);
    if (top > 0) g.fillRect(x, 0, width, 1);
    if (bottom > 0) g.fillRect(x, h - 1, width, 1);
}

} // namespace

// Takes the first case that fits: the selection, then the client's cell colours, then the plain
// row colour. Fills stay inside the insets: with h 20, top 2 and bottom 1, 17 pixels are filled
// from y 2.
void DataViewComponent::paintRowBackground(juce::Graphics &g, void *item, int row, int w, int h, bool selected) {
    auto *section = static_cast<t_jdataview_section *>(item);
    const int t = dv_->rowinsettop, b = dv_->rowinsetbottom;
    const bool odd = row & 1;
    // With customselectcolor set, a selected row falls through and is painted like any other,
    // which leaves showing the selection to the client.
    if (selected && !dv_->customselectcolor) {
        juce::Colour c = colourOf(dv_->selectcolor);
        if (view_ && object_attr_getlong(view_, gensym("active")) == 0) c = c.withMultipliedAlpha(kInactiveSelectionAlpha);
        if (dv_->usegradient)
            g.setGradientFill(juce::ColourGradient(LF::brightened(c, kSelectionBrightening), 0, 0, c, 0, float(h), false));
        else
            g.setColour(c);
        g.fillRect(0, t, w, h - t - b);
        return;
    }
    t_rowref id = rowIdAt(section, row);
    if (dv_->client && clientAnswers(dv_->client, gensym("getcellcolor")) && list_) {
        juce::TableHeaderComponent &header = list_->getHeader();
        int end = 0;
        // Visible columns only; the same true in getNumColumns and getColumnIdOfIndex keeps i, the
        // column's id and its position in step.
        for (int i = 0, n = header.getNumColumns(true); i < n; ++i) {
            const juce::Rectangle<int> column = header.getColumnPosition(i);
            t_jcolumn *c = columnOf(header.getColumnIdOfIndex(i, true));
            // Starts transparent, so a header column that columnOf does not know adds no colour.
            t_jrgba colour{0, 0, 0, 0};
            if (c) cellColour(dv_, c->name, id, odd, &colour);
            g.setColour(colourOf(colour));
            g.fillRect(column.getX(), t, column.getWidth(), h - t - b);
            separatorLines(g, column.getX(), column.getWidth(), h, t, b);
            end = column.getRight();
        }
        // The columns may end before the row does. With the last one ending at 300 in a row 420
        // wide, the remaining 120 pixels get the row colour.
        if (end < w) {
            g.setColour(colourOf(rowColour(dv_, id, odd)));
            g.fillRect(end, t, w - end, h - t - b);
            separatorLines(g, end, w - end, h, t, b);
        }
        return;
    }
    // With usegradient every row runs from rowcolor1 to rowcolor2, whatever its parity; the row's
    // own colour is asked for only without it.
    if (dv_->usegradient)
        g.setGradientFill(
            juce::ColourGradient(colourOf(dv_->rowcolor1), 0, 0, colourOf(dv_->rowcolor2), 0, float(h), false));
    else
        g.setColour(colourOf(rowColour(dv_, id, odd)));
    g.fillRect(0, t, w, h - t - b);
    separatorLines(g, 0, w, h, t, b);
}

void DataViewComponent::paintCell(juce::Graphics &g, void *item, int row, int columnId, int w, int h,
                                  bool selected) {
    auto *section = static_cast<t_jdataview_section *>(item);
    t_jcolumn *c = columnOf(columnId);
    if (!c) return;
    // A custom painted column is left wholly to the client: neither the text nor the grid lines
    // below are drawn for it.
    if (c->custompaintmsg) return customPaint(g, section, row, columnId, w, h, selected);
    t_rowref id = rowIdAt(section, row);
    char text[kPaintTextSize];
    cellText(dv_, c->name, id, text, kPaintTextSize);
    const juce::Colour colour = cellTextColour(section, row, columnId);
    const int style = cellTextStyle(section, row, columnId);
    const int indent = cellIndent(section, row, columnId);
    // A copy, so that the style flags of one cell do not stay on the font of the next.
    juce::Font f = font_;
    if (style) f.setStyleFlags(style);
    g.setFont(f);
    g.setColour(colour);
    int right = w;
    // Gives up room for the button placed by updateInfoButton: with h 20 the text ends 17 pixels
    // before the cell's right edge, and the button's left edge is at most 12 pixels before it.
    if (infoButton_ && infoButton_->standsOn(section, row, columnId)) right -= h / 2 + 7;
    g.drawText(kernel::toolkitText(text), indent + kCellTextX, 0, right - indent - kCellTextX, h,
               juce::Justification::centredLeft, true);
    if (dv_->drawgrid) {
        g.setColour(juce::Colours::white.withAlpha(kGridAlpha));
        g.fillRect(w - 1, 0, 1, h);
    }
    if (dv_->horizgridlines) {
        g.setColour(juce::Colours::black.withAlpha(kGridAlpha));
        g.fillRect(0, h - 1, w, 1);
    }
}

// Lets the client draw in unzoomed units. At zoom 2 a cell of 200 x 40 is announced as 100 x 20,
// and the transform scales the drawing back up.
void DataViewComponent::customPaint(juce::Graphics &g, t_jdataview_section *section, int position, int columnId,
                                    int width, int height, bool selected) {
    t_jcolumn *c = columnOf(columnId);
    if (!c || !c->custompaintmsg || !dv_->client) return;
    method m = object_method_direct_getmethod(dv_->client, c->custompaintmsg);
    if (!m) return;
    const double z = zoom();
    const t_jmatrix transform{z, 0, 0, z, 0, 0};
    t_jgraphics *context = jgraphics_create_for_paint(&g, z != 1 ? &transform : nullptr, width / z, height / z);
    if (!context) return;
    // The message carries the view but no drawing context, so the context is set on the view for
    // the length of the call. The entry is null when no service was installed.
    auto setContext = dataViewServices().setViewDrawingContext;
    if (setContext && view_) setContext(view_, context);
    using Paint = void *(*)(t_object *, t_object *, t_symbol *, t_rowref, double, double, t_atom_long, t_atom_long);
    // The cast fixes the argument types, so a client's paint method must take exactly this list,
    // including the two doubles; testPaint3 is an example.
    reinterpret_cast<Paint>(m)(dv_->client, view_, c->name, rowIdAt(section, position), double(width) / z,
                               double(height) / z, selected ? 1 : 0, position);
    // Cleared before the context is destroyed, so the view does not keep a pointer to a dead
    // context.
    if (setContext && view_) setContext(view_, nullptr);
    jgraphics_destroy(context);
}

void DataViewComponent::paintBelowRows(juce::Graphics &g, int width, int height) {
    if (!list_) return;
    const int rows = list_->getNumRows(), h = list_->getRowHeight();
    // A height of 0 would never move y on, and the loop below would not end.
    if (h <= 0) return;
    // k carries on the row numbering so that the stripes continue without a break: after 3 rows of
    // 20 pixels the first stripe is at y 60 with k 3, which takes rowcolor2.
    for (int k = rows, y = rows * h; y <= height; ++k, y += h) {
        if (dv_->usegradient)
            g.setGradientFill(juce::ColourGradient(colourOf(dv_->rowcolor1), 0, float(y), colourOf(dv_->rowcolor2), 0,
                                                   float(y + h), false));
        else
            g.setColour(colourOf((k & 1) ? dv_->rowcolor2 : dv_->rowcolor1));
        g.fillRect(0, y, width, h);
    }
}

// ---- section headers ----

juce::Colour DataViewComponent::getHeaderBackground(void *item, bool selected) {
    // An alpha of 0 means that no colour was set, and the base class decides; getHeaderTextColour
    // follows the same rule.
    const t_jrgba &c = dv_->sectionheaderbgcolor;
    return c.alpha > 0 ? colourOf(c) : HierarchicalTableListBoxModel::getHeaderBackground(item, selected);
}

juce::Colour DataViewComponent::getHeaderTextColour(void *item, bool selected) {
    const t_jrgba &c = dv_->sectionheadertextcolor;
    return c.alpha > 0 ? colourOf(c) : HierarchicalTableListBoxModel::getHeaderTextColour(item, selected);
}

juce::Colour DataViewComponent::getRowBackground(void *, int row, bool) {
    return colourOf((row & 1) ? dv_->rowcolor2 : dv_->rowcolor1);
}

void DataViewComponent::getHeaderLines(bool &top, bool &bottom) {
    top = true;
    bottom = false;
}

// Measures the text of each row in the section when the column sizes to its content, so the cost
// grows with the rows. Otherwise the column's own width counts, with 0 standing for the default of
// 100. The result is scaled by the zoom: 100 at 1.5 gives 150.
int DataViewComponent::getColumnAutoSizeWidth(void *item, int columnId) {
    t_jcolumn *c = columnOf(columnId);
    if (!c) return 0;
    int width = 0;
    if (c->contentautosize) {
        auto *section = static_cast<t_jdataview_section *>(item);
        char text[kPaintTextSize];
        for (int p = 0, n = section ? indexmap_getcount(section->rows) : 0; p < n; ++p) {
            cellText(dv_, c->name, rowIdAt(section, p), text, kPaintTextSize);
            width = std::max(width, font_.getStringWidth(kernel::toolkitText(text)));
        }
        width = std::max(width, kMinAutoWidth) + kAutoWidthMargin;
    } else {
        width = c->width ? c->width : kDefaultAutoWidth;
    }
    const double z = zoom();
    return z != 1 ? int(std::lround(width * z)) : width;
}

juce::String DataViewComponent::getCellTooltip(void *item, int row, int columnId) {
    auto *section = static_cast<t_jdataview_section *>(item);
    t_jcolumn *c = columnOf(columnId);
    t_rowref id = rowIdAt(section, row);
    if (!c || !id || !dv_->client || !list_) return {};
    const juce::Rectangle<int> r = list_->getItemCellPosition(section, row, columnId, true);
    t_rect cell{double(r.getX()), double(r.getY()), double(r.getWidth()), double(r.getHeight())};
    char text[kPaintTextSize];
    cellTooltip(dv_, c->name, id, &cell, text, kPaintTextSize);
    return kernel::toolkitText(text);
}

// ---- the client's cell texts ----

juce::Colour DataViewComponent::cellTextColour(t_jdataview_section *section, int position, int columnId,
                                               bool enabled) {
    // The namespace must be written out: inside the class the plain name finds the member and
    // hides the free function. The same holds for cellTextStyle.
    const juce::Colour c = colourOf(dataview::cellTextColour(dv_, columnOf(columnId), rowIdAt(section, position)));
    return enabled ? c : c.withMultipliedAlpha(0.5f);
}

int DataViewComponent::cellTextStyle(t_jdataview_section *section, int position, int columnId) {
    return dataview::cellTextStyle(dv_, columnOf(columnId), rowIdAt(section, position));
}

int DataViewComponent::cellIndent(t_jdataview_section *section, int position, int columnId) {
    t_jcolumn *c = columnOf(columnId);
    // Without a spacing the level is not looked up at all. Otherwise level 2 with a spacing of 12
    // indents by 24 pixels.
    if (!c || c->indentspacing == 0) return 0;
    return int(std::lround(double(cellIndentLevel(dv_, c, rowIdAt(section, position))) * c->indentspacing));
}

t_jsurface *DataViewComponent::cellIcon(t_jdataview_section *section, int position, int columnId) {
    t_jcolumn *c = columnOf(columnId);
    t_rowref id = rowIdAt(section, position);
    // The message is sent only for a properly addressed cell and to a client that has the method;
    // a null result means no icon.
    if (!c || !cellAddressed(dv_->client, c->name, id) || !clientAnswers(dv_->client, gensym("getcellicon")))
        return nullptr;
    return static_cast<t_jsurface *>(object_method(dv_->client, gensym("getcellicon"), c->name, id));
}

// ---- hover ----

void DataViewComponent::cellMouseEnter(void *item, int row, int columnId, const juce::MouseEvent &e) {
    auto *section = static_cast<t_jdataview_section *>(item);
    t_jcolumn *c = columnOf(columnId);
    if (!c || !list_) return;
    const juce::Rectangle<int> cell = list_->getItemCellPosition(section, row, columnId, true);
    // The pointer is taken into the list's coordinates and then made relative to the cell: (130,
    // 45) over a cell at (100, 40) becomes (30, 5).
    const juce::Point<int> at = e.getEventRelativeTo(list_.get()).getPosition() - cell.getPosition();
    // The client may delete this component while it handles the message. The safe pointer then
    // turns null, and no member may be touched any more.
    juce::Component::SafePointer<juce::Component> self(this);
    cellEnter(dv_, c, rowIdAt(section, row), at.x, at.y);
    if (!self) return;
    hoveredRow_ = row;
    hoveredColumn_ = columnId;
    hoveredSection_ = section;
    updateInfoButton(section, row, columnId, e);
}

void DataViewComponent::cellMouseMove(void *item, int row, int columnId, const juce::MouseEvent &e) {
    auto *section = static_cast<t_jdataview_section *>(item);
    // A move over a cell other than the recorded one first runs the whole entry, so the client
    // hears of the enter before the move.
    if (section != hoveredSection_ || row != hoveredRow_ || columnId != hoveredColumn_)
        cellMouseEnter(item, row, columnId, e);
    t_jcolumn *c = columnOf(columnId);
    if (!c || !list_) return;
    const juce::Rectangle<int> cell = list_->getItemCellPosition(section, row, columnId, true);
    const juce::Point<int> at = e.getEventRelativeTo(list_.get()).getPosition() - cell.getPosition();
    cellMoved(dv_, c, rowIdAt(section, row), at.x, at.y);
}

void DataViewComponent::cellMouseExit(void *item, int row, int columnId, const juce::MouseEvent &e) {
    auto *section = static_cast<t_jdataview_section *>(item);
    t_jcolumn *c = columnOf(columnId);
    juce::Component::SafePointer<juce::Component> self(this);
    if (c && list_) {
        const juce::Rectangle<int> cell = list_->getItemCellPosition(section, row, columnId, true);
        const juce::Point<int> at = e.getEventRelativeTo(list_.get()).getPosition() - cell.getPosition();
        cellExit(dv_, c, rowIdAt(section, row), at.x, at.y);
    }
    if (!self) return;
    // No cell is recorded now, so a later move counts as a new entry.
    hoveredRow_ = hoveredColumn_ = -1;
    hoveredSection_ = nullptr;
    // Moving from the cell onto the button also leaves the cell, so the button stays while the
    // pointer is over it. Once it goes, the repaint gives the text back its full width.
    if (infoButton_ && !infoButton_->mouseIsOver()) {
        infoButton_.reset();
        repaint();
    }
}

void DataViewComponent::updateInfoButton(t_jdataview_section *section, int row, int columnId,
                                         const juce::MouseEvent &) {
    t_jcolumn *c = columnOf(columnId);
    auto *window = dynamic_cast<juce::TopLevelWindow *>(getTopLevelComponent());
    // These returns leave a button that already stands as it is.
    if (!c || !c->infobutton || !window || !window->isActiveWindow()) return;
    if (infoButton_ && infoButton_->standsOn(section, row, columnId)) return;
    infoButton_.reset();
    const juce::Rectangle<int> cell = list_->getItemCellPosition(section, row, columnId, true);
    const int w = cell.getWidth(), h = cell.getHeight();
    char text[kPaintTextSize];
    cellText(dv_, c->name, rowIdAt(section, row), text, kPaintTextSize);
    juce::Font f = font_;
    if (const int style = cellTextStyle(section, row, columnId)) f.setStyleFlags(style);
    const int indent = cellIndent(section, row, columnId);
    // The button follows the text but stays inside the cell. With w 100, h 20 and no indent, a
    // text of 40 gives x 47, while one of 120 would give 127 and is held at 86.
    const int x = std::min(w - (h / 2 + 4), indent + f.getStringWidth(kernel::toolkitText(text)) + 7);
    const int y = int(0.2 * h);
    const juce::Colour letter = colourOf(rowColour(dv_, rowIdAt(section, row), row & 1));
    infoButton_ = std::make_unique<InfoButtonComponent>(*this, letter, cellTextColour(section, row, columnId), section,
                                                        row, columnId);
    // The button's bounds are in screen coordinates, not in those of this component.
    const juce::Point<int> screen = list_->getScreenPosition() + cell.getPosition() + juce::Point<int>(x + 2, y + 2);
    infoButton_->setBounds(screen.x, screen.y, h / 2, h / 2);
    // The cell must be drawn again, because paintCell shortens its text only once the button
    // stands on it.
    repaint();
    list_->repaint();
}

} // namespace tessel::dataview
