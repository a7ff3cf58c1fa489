// The object palette's tree, category rows and icon grids.
#include "dataview/sidebar/palette_component.h"

#include <algorithm>
#include <cstdint>

#include "dataview/sidebar/object_data_source.h"
#include "dataview/sidebar/sidebar_helpers.h"
#include "graphics/look_and_feel.h"
#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/translation.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/svg.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "uikit/editing_services.h"

namespace tessel::dataview {

namespace {

// Marks the table's values as plain data: they are 0 or 1 cast to a pointer and must never be
// treated as objects.
constexpr int32_t kOpenStateData = 2; // COLLFLAG_DATA
// The width left of the rows; the triangle of the open/close button, drawn from x 9 to 18, has to
// fit in it.
constexpr int kIndent = 24;
const juce::Colour kGridBackground{232, 232, 232};
const juce::Colour kLabel{60, 60, 60};
const juce::Colour kSelectedLabel{169, 236, 0};
const juce::Colour kHighlightTop{179, 189, 220};
const juce::Colour kHighlightBottom{70, 70, 88};

// Which categories are open, for every palette of the run; made at the
// first save.
t_hashtab *openStates = nullptr;


// The height is only a start: layout and drawing set their own with withHeight.
juce::Font paletteFont(float height) { return juce::Font("Arial", height, juce::Font::bold); }

} // namespace

// ---- icons ----

PaletteIcon::PaletteIcon(const PaletteItemInfo &info)
    : caption(sidebar::symbolText(info.caption)), action(sidebar::symbolText(info.action)), digest(sidebar::symbolText(info.digest)),
      font(paletteFont(12.0f)) {
    // The texts are copied as strings, so the icon does not depend on the record it was made from.
    // An item without a picture shows newobj.svg.
    jsvg_load_cached(info.pic ? info.pic : gensym("newobj.svg"), &drawing);
}

// The font height follows the cell height, so the caption is measured at the size it will be
// drawn. The minimum of 1 keeps the font valid when the cell has no height.
PaletteIconRects PaletteIcon::layout(juce::Rectangle<float> cell, bool clamp) const {
    const float fontHeight = cell.getHeight() * paletteFractions().labelHeight;
    const juce::Font f = font.withHeight(std::max(fontHeight, 1.0f));
    return paletteIconLayout(cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight(), f.getStringWidthFloat(caption),
                             clamp);
}

// Draws the highlight under a selected icon, then the same content as for any other. The highlight
// grows by a fraction of the cell width: with a growth of 0.05, a cell 68 wide gets 3.4 on each
// side and corners of radius 6.8.
void PaletteIcon::paint(juce::Graphics &g, juce::Rectangle<float> cell, bool selected) const {
    PaletteIconRects r = layout(cell, !selected);
    juce::Colour label = kLabel;
    if (selected) {
        const PaletteFractions &f = paletteFractions();
        const float w = cell.getWidth();
        const juce::Rectangle<float> icon = r.icon.expanded(w * f.iconGrowth);
        const juce::Rectangle<float> text = r.label.expanded(w * f.labelGrowth);
        // One gradient runs from the top of the icon to the bottom of the label, so the two shapes
        // look like one piece.
        g.setGradientFill(juce::ColourGradient(kHighlightTop, 0, icon.getY(), kHighlightBottom, 0, text.getBottom(),
                                               false));
        g.fillRoundedRectangle(icon, 2 * w * f.iconGrowth);
        g.fillRoundedRectangle(text, 2 * w * f.labelGrowth);
        label = kSelectedLabel;
    }
    drawContent(g, r, label);
}

void PaletteIcon::drawContent(juce::Graphics &g, const PaletteIconRects &r, juce::Colour labelColour) const {
    if (drawing) {
        double w = 0, h = 0;
        jsvg_get_size(drawing, &w, &h);
        // A drawing without a size would divide by zero; it is left out and the caption is still
        // drawn.
        if (w > 0 && h > 0) {
            // The smaller ratio keeps the proportions. A 20 by 40 drawing in a 40 by 40 rectangle
            // has ratios 2 and 1, so it is drawn at scale 1, moved 10 to the right to centre it,
            // and aligned to the top.
            const float scale = std::min(r.icon.getWidth() / float(w), r.icon.getHeight() / float(h));
            const float x = r.icon.getX() + (r.icon.getWidth() - float(w) * scale) / 2;
            const juce::AffineTransform t = juce::AffineTransform::scale(scale).translated(x, r.icon.getY());
            const t_jmatrix m = graphics::matrixFromToolkit(t);
            if (t_jgraphics *context = jgraphics_create_for_paint(&g, &m, w, h)) {
                jsvg_render(drawing, context);
                jgraphics_destroy(context);
            }
        }
    }
    g.setColour(labelColour);
    g.setFont(font.withHeight(std::max(r.label.getHeight(), 1.0f)));
    g.drawText(caption, r.label, juce::Justification::centred, false);
    // The badge is looked up by the caption's text, not by the action or the name; the symbol
    // returned names the drawing to load.
    if (objectDataSource().badge)
        if (t_symbol *badge = objectDataSource().badge(gensym(caption.toRawUTF8()))) drawBadge(g, r, badge);
}

// The circle is 0.35 of the icon's width and ends at its right edge: for an icon 40 wide it starts
// at 26 and measures 14. The shadow goes first so that the ring lies over it. If the drawing
// cannot be loaded, the circle stays empty.
void PaletteIcon::drawBadge(juce::Graphics &g, const PaletteIconRects &r, t_symbol *badge) const {
    t_jsvg *svg = nullptr;
    jsvg_load_cached(badge, &svg);
    const float a = 0.35f * r.icon.getWidth();
    const float bx = r.icon.getX() + 0.65f * r.icon.getWidth(), by = r.icon.getY();
    g.setColour(juce::Colours::black.withAlpha(0.3f));
    g.fillEllipse(bx - 2, by + 2, a, a);
    g.setColour(juce::Colours::white);
    g.drawEllipse(bx, by, a, a, 3.0f);
    double w = 0, h = 0;
    if (!svg) return;
    jsvg_get_size(svg, &w, &h);
    const float side = std::max(a - 1, 0.0f);
    if (w <= 0 || h <= 0 || side <= 0) return;
    // Width and height are scaled separately to fill the square, so unlike the icon itself a badge
    // that is not square is stretched.
    const juce::AffineTransform t =
        juce::AffineTransform::scale(side / float(w), side / float(h)).translated(bx + 0.5f, by + 0.5f);
    const t_jmatrix m = graphics::matrixFromToolkit(t);
    if (t_jgraphics *context = jgraphics_create_for_paint(&g, &m, w, h)) {
        jsvg_render(svg, context);
        jgraphics_destroy(context);
    }
}

// Only the icon and its label count, not the rest of the cell. It uses the layout of an unselected
// icon, whether or not this one is selected.
bool PaletteIcon::hitTest(juce::Rectangle<float> cell, juce::Point<float> p) const {
    const PaletteIconRects r = layout(cell, true);
    return r.icon.contains(p) || r.label.contains(p);
}

// ---- category rows ----

PaletteContainerItem::PaletteContainerItem(const juce::String &name, t_iconpalette *box) : name_(name), box_(box) {}

// The count covers open categories only, so opening or closing one changes it. Rows that are not
// in a tree stay silent.
void PaletteContainerItem::itemOpennessChanged(bool) {
    if (getOwnerView()) object_notify(box_, gensym("countchanged"), nullptr);
}

// The name is translated only for display. name_ keeps the original text, which is the key for
// open states, scrolling and disclosing.
void PaletteContainerItem::paintItem(juce::Graphics &g, int width, int height) {
    graphics::TesselLookAndFeel::drawContainerItemBackground(g, width, height, isSelected(),
                                                             isOpen() && getNumSubItems() > 0);
    g.setColour(isSelected() ? juce::Colours::white : kLabel);
    g.setFont(juce::Font("Arial", 13.0f, juce::Font::bold));
    g.drawText(kernel::toolkitText(str_tr(name_.toRawUTF8())), 4, 0, std::max(0, width - 4), height,
               juce::Justification::centredLeft, true);
}

// The background starts at x 0 to cover the whole indent. At height 20 the open triangle has its
// corners at (9, 6), (13.5, 14) and (18, 6), pointing down; the closed one points right.
void PaletteContainerItem::paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour,
                                                bool) {
    const int width = int(area.getRight()), height = int(area.getHeight());
    graphics::TesselLookAndFeel::drawContainerItemBackground(g, width, height, isSelected(), true);
    const float m = float(height) / 2;
    juce::Path p;
    if (isOpen())
        p.addTriangle(9, m - 4, 13.5f, m + 4, 18, m - 4);
    else
        p.addTriangle(10, m - 4.5f, 17, m, 10, m + 4.5f);
    g.setColour(isSelected() ? juce::Colours::white : kLabel);
    g.fillPath(p);
}

// Selecting a category row takes the highlight off the icons in all grids. The tree's parent is
// the palette component, which is how a row reaches them.
void PaletteContainerItem::itemSelectionChanged(bool selected) {
    if (!selected) return;
    if (auto *view = dynamic_cast<PaletteContainedComponent *>(getOwnerView() ? getOwnerView()->getParentComponent()
                                                                              : nullptr))
        for (PaletteGridItem *grid : view->grids()) {
            grid->setSelectedIcon(-1);
            grid->repaintItem();
        }
}

// ---- icon grids ----

PaletteGridItem::PaletteGridItem(std::unique_ptr<PaletteIconList> icons, t_iconpalette *box)
    : icons_(std::move(icons)), box_(box) {}

// Worked out anew at each call, because the row's width and the cell size can change at any time.
// Outside a tree the width is 0.
PaletteGrid PaletteGridItem::grid() const {
    const int width = getOwnerView() ? getItemPosition(false).getWidth() : 0;
    return paletteGrid(width, iconCount(), int(box_->xsize), int(box_->ysize), getOwnerView() != nullptr);
}

int PaletteGridItem::getItemHeight() const { return grid().height; }

// Sets the index only; repainting and the selectedname attribute are left to the caller. An index
// out of range becomes -1, so selected_ can be used as an index whenever it is not negative.
void PaletteGridItem::setSelectedIcon(int index) { selected_ = index >= 0 && index < iconCount() ? index : -1; }

void PaletteGridItem::paintItem(juce::Graphics &g, int width, int height) {
    if (width == 0 || height == 0) return;
    lastWidth_ = width;
    g.fillAll(kGridBackground);
    const PaletteGrid gr = paletteGrid(width, iconCount(), int(box_->xsize), int(box_->ysize));
    const float xs = float(box_->xsize), ys = float(box_->ysize);
    // With 4 columns of 68 by 54 cells, icon 6 is in column 2 of row 1, at (136, 54).
    auto cellOf = [&](int i) {
        return juce::Rectangle<float>(float(i % gr.columns) * xs, float(i / gr.columns) * ys, xs, ys);
    };
    for (int i = 0; i < iconCount(); ++i)
        if (i != selected_) icons_->icons[size_t(i)].paint(g, cellOf(i), false);
    // The selected icon comes last because its highlight can reach beyond its cell and must lie
    // over its neighbours.
    if (selected_ >= 0) icons_->icons[size_t(selected_)].paint(g, cellOf(selected_), true);
}

// The cell is found first, then the icon or label inside it. A click in the gaps of a cell or past
// the last icon falls through to the end and clears the selection.
void PaletteGridItem::itemClicked(const juce::MouseEvent &e) {
    const int columns = getOwnerView() ? grid().columns : 0;
    const int index = paletteIndexAt(columns, e.x, e.y, int(box_->xsize), int(box_->ysize));
    const float xs = float(box_->xsize), ys = float(box_->ysize);
    if (index >= 0 && index < iconCount() && columns > 0) {
        const juce::Rectangle<float> cell(float(index % columns) * xs, float(index / columns) * ys, xs, ys);
        const PaletteIcon &icon = icons_->icons[size_t(index)];
        if (icon.hitTest(cell, e.position)) {
            if (selected_ != index) {
                selected_ = index;
                selectionChanged();
            }
            // Comes after the selection, so selectedname already names this icon when clients hear
            // of the alt-click.
            if (e.mods.isAltDown())
                object_method(box_, gensym("iconaltclicked"), gensym(icon.action.toRawUTF8()));
            return;
        }
    }
    if (selected_ >= 0) {
        selected_ = -1;
        selectionChanged();
    }
}

// The click before has already set selected_, and cleared it if it missed the icon and its label,
// so comparing the cell's index is enough. Clients get just "makeone" and ask the palette for the
// name.
void PaletteGridItem::itemDoubleClicked(const juce::MouseEvent &e) {
    const int columns = getOwnerView() ? grid().columns : 0;
    const int index = paletteIndexAt(columns, e.x, e.y, int(box_->xsize), int(box_->ysize));
    if (index >= 0 && index == selected_) object_notify(box_, gensym("action"), gensym("makeone"));
}

// An empty result tells the tree to start no drag. That is the answer when nothing can be dragged,
// and also when the drag was started here with a picture of the icon.
juce::var PaletteGridItem::getDragSourceDescription() {
    if (selected_ < 0 || selected_ >= iconCount()) return {};
    uikit::EditingServices &services = uikit::editingServices();
    if (!services.newDrag || !services.dragToString) return {};
    patcher::DragRecord *drag = services.newDrag();
    if (!drag) return {};
    // The palette names the selected class ("getname") in the role its
    // "dragrole" gives.
    drag->items.push_back(&box_->box.b_ob);
    // dragToString takes no argument, so the box has to be in the drag record before this call.
    const juce::String description(services.dragToString());
    juce::TreeView *tree = getOwnerView();
    auto *container = tree ? juce::DragAndDropContainer::findParentDragContainerFor(tree) : nullptr;
    if (!container) return description;
    // An image needs at least one pixel each way, whatever the cell size is set to.
    const int w = std::max<int>(1, int(box_->xsize)), h = std::max<int>(1, int(box_->ysize));
    juce::Image image(juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g(image);
        icons_->icons[size_t(selected_)].paint(g, {0, 0, float(w), float(h)}, false);
    }
    const juce::Point<int> offset(-10, -8);
    // The true lets the drag leave this window, which a drop into a patcher needs when the palette
    // is in a floating one.
    container->startDragging(description, tree, juce::ScaledImage(image), true, &offset);
    return {};
}

// Returns false when the move is not handled within this grid, so that keyPressed can pass the key
// to the tree. A handled move to an index out of range clears the selection.
bool PaletteGridItem::moveSelection(PaletteMove move) {
    const PaletteGrid gr = grid();
    bool handled = false;
    const int next = paletteMoveSelection(move, selected_, gr.columns, gr.rows, iconCount(), handled);
    if (!handled) return false;
    selected_ = next >= 0 && next < iconCount() ? next : -1;
    selectionChanged();
    return true;
}

// Keeps at most one icon selected across all categories by clearing the other grids first. The
// name is set through the attribute, not the field, because that is how clients learn of the
// selection.
void PaletteGridItem::selectionChanged() {
    juce::TreeView *tree = getOwnerView();
    if (auto *view = dynamic_cast<PaletteContainedComponent *>(tree ? tree->getParentComponent() : nullptr))
        for (PaletteGridItem *other : view->grids())
            if (other != this && other->selected_ >= 0) {
                other->selected_ = -1;
                other->repaintItem();
            }
    repaintItem();
    t_symbol *name = selected_ >= 0 ? gensym(icons_->icons[size_t(selected_)].action.toRawUTF8()) : gensym("");
    object_attr_setsym(box_, gensym("selectedname"), name);
}

// ---- the view's component ----

PaletteContainedComponent::PaletteContainedComponent(t_iconpalette *box) : box_(box) {
    tree_.setIndentSize(kIndent);
    // Categories start open unless a saved state says otherwise.
    tree_.setDefaultOpenness(true);
    tree_.setRootItemVisible(false);
    // Keys must reach this component's keyPressed, which decides what goes to the tree and what
    // moves within a grid.
    tree_.setWantsKeyboardFocus(false);
    addAndMakeVisible(tree_);
    root_ = std::make_unique<PaletteContainerItem>("root", box_);
    tree_.setRootItem(root_.get());
    // The root row is hidden, but the categories show only while it is open.
    root_->setOpen(true);
    setWantsKeyboardFocus(true);
    rebuild();
    firstBuildPending_ = false;
}

// The tree does not own its root item, so it has to let go of it before root_ is destroyed.
PaletteContainedComponent::~PaletteContainedComponent() { tree_.setRootItem(nullptr); }

void PaletteContainedComponent::resized() { tree_.setBounds(getLocalBounds()); }

// The tree has fixed levels: root, categories, and one grid in each. The pointers are valid only
// until the next rebuild.
std::vector<PaletteGridItem *> PaletteContainedComponent::grids() const {
    std::vector<PaletteGridItem *> out;
    for (int i = 0; i < root_->getNumSubItems(); ++i)
        if (juce::TreeViewItem *category = root_->getSubItem(i))
            for (int j = 0; j < category->getNumSubItems(); ++j)
                if (auto *grid = dynamic_cast<PaletteGridItem *>(category->getSubItem(j))) out.push_back(grid);
    return out;
}

// Clearing deletes all rows, and the selection of their grids with them. Each new row belongs to
// the item it is added to, hence the plain new. Open states are restored once all rows exist, then
// the view returns to the top.
void PaletteContainedComponent::rebuild() {
    root_->clearSubItems();
    if (box_->categories)
        for (const PaletteCategoryRecord &record : *box_->categories) {
            auto list = std::make_unique<PaletteIconList>();
            list->category = sidebar::symbolText(record.name);
            for (const PaletteItemInfo &info : record.items) list->icons.emplace_back(info);
            auto *category = new PaletteContainerItem(sidebar::symbolText(record.name), box_);
            root_->addSubItem(category);
            category->addSubItem(new PaletteGridItem(std::move(list), box_));
        }
    restoreOpenStates();
    tree_.repaint();
    if (juce::Viewport *v = tree_.getViewport()) v->setViewPosition(0, 0);
}

// Stores only the categories now in the tree; one that a filter has left out keeps the state saved
// earlier. The table is shared, so a category closed in one palette is closed in the next one
// built.
void PaletteContainedComponent::saveOpenStates() {
    if (!openStates) {
        openStates = hashtab_new(0);
        if (!openStates) return;
        hashtab_flags(openStates, kOpenStateData);
    }
    for (int i = 0; i < root_->getNumSubItems(); ++i)
        if (auto *c = dynamic_cast<PaletteContainerItem *>(root_->getSubItem(i)))
            hashtab_storeflags(openStates, gensym(c->name().toRawUTF8()),
                               reinterpret_cast<t_object *>(intptr_t(c->isOpen() ? 1 : 0)), kOpenStateData);
}

// A category not in the table keeps the tree's default and is open.
void PaletteContainedComponent::restoreOpenStates() {
    if (!openStates) return;
    for (int i = 0; i < root_->getNumSubItems(); ++i)
        if (auto *c = dynamic_cast<PaletteContainerItem *>(root_->getSubItem(i))) {
            t_object *v = nullptr;
            if (hashtab_lookup(openStates, gensym(c->name().toRawUTF8()), &v) == KERNEL_ERR_NONE)
                c->setOpen(reinterpret_cast<intptr_t>(v) != 0);
        }
}

void PaletteContainedComponent::scrollToCategory(t_symbol *name) {
    const juce::String wanted = sidebar::symbolText(name);
    for (int i = 0; i < root_->getNumSubItems(); ++i)
        if (auto *c = dynamic_cast<PaletteContainerItem *>(root_->getSubItem(i)); c && c->name() == wanted) {
            if (juce::Viewport *v = tree_.getViewport()) v->setViewPosition(0, c->getItemPosition(false).getY());
            return;
        }
}

// An empty name opens all categories; a name that matches none closes them all. Scrolling comes
// last, since opening and closing move the rows.
void PaletteContainedComponent::discloseCategory(t_symbol *name) {
    const juce::String wanted = sidebar::symbolText(name);
    for (int i = 0; i < root_->getNumSubItems(); ++i)
        if (auto *c = dynamic_cast<PaletteContainerItem *>(root_->getSubItem(i)))
            c->setOpen(wanted.isEmpty() || c->name() == wanted);
    if (wanted.isNotEmpty()) scrollToCategory(name);
    tree_.repaint();
}

// With 12 icons in an open category and 30 in a closed one, the count is 12.
int PaletteContainedComponent::count() const {
    int n = 0;
    for (int i = 0; i < root_->getNumSubItems(); ++i)
        if (juce::TreeViewItem *c = root_->getSubItem(i); c && c->isOpen())
            for (int j = 0; j < c->getNumSubItems(); ++j)
                if (auto *grid = dynamic_cast<PaletteGridItem *>(c->getSubItem(j))) n += grid->iconCount();
    return n;
}

// Repainting alone would keep the old row heights; treeHasChanged makes the tree ask the grids for
// their height again.
void PaletteContainedComponent::itemsChanged() {
    root_->treeHasChanged();
    tree_.repaint();
}

bool PaletteContainedComponent::keyPressed(const juce::KeyPress &key) {
    auto moveOf = [](const juce::KeyPress &k, PaletteMove &move) {
        const int c = k.getKeyCode();
        if (c == juce::KeyPress::upKey) move = PaletteMove::up;
        else if (c == juce::KeyPress::downKey) move = PaletteMove::down;
        else if (c == juce::KeyPress::leftKey) move = PaletteMove::left;
        else if (c == juce::KeyPress::rightKey) move = PaletteMove::right;
        else return false;
        return true;
    };
    juce::TreeViewItem *selected = tree_.getSelectedItem(0);
    PaletteMove move{};
    if (!selected) return tree_.keyPressed(key);
    if (dynamic_cast<PaletteContainerItem *>(selected)) {
        // The tree moves first. If that lands on a grid, the same key press also picks an icon
        // there, so no second press is needed to enter it.
        const bool used = tree_.keyPressed(key);
        if (auto *grid = dynamic_cast<PaletteGridItem *>(tree_.getSelectedItem(0)); grid && moveOf(key, move))
            return grid->moveSelection(move);
        return used;
    }
    if (auto *grid = dynamic_cast<PaletteGridItem *>(selected)) {
        // Other keys are refused and left to the parent component.
        if (!moveOf(key, move)) return false;
        // At the edge of a grid the move is not handled, and the tree takes the key to step to a
        // neighbouring row.
        return grid->moveSelection(move) || tree_.keyPressed(key);
    }
    return false;
}

} // namespace tessel::dataview
