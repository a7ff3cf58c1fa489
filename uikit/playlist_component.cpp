// The playlist component: the tree of rows, the owner's painting of each
// row in the view's drawing context, and every row event as a message to
// the owner. The owner's messages are called directly (zgetfn), since most
// carry points and widths as doubles.
#include "uikit/playlist_component.h"

#include <cmath>
#include <vector>

#include "graphics/keyboard.h"
#include "patcher/drag_record.h"
#include "tessel/app/jmenu.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "uikit/editing_services.h"

namespace tessel::uikit {

namespace {

// The drop indicator's colour, orange-red.
const juce::Colour kPlaylistDropIndicator{255, 69, 0};

// The owner's method, or null where it has none of its own.
method playlistOwnerMethod(t_object *owner, const char *name) {
    return owner && patcher::dragAnswers(owner, name) ? zgetfn(owner, gensym(name)) : nullptr;
}

// The cast removes the compiler's checking: F must match the owner's method exactly, as a double
// passed where an integer is expected, or the reverse, reaches the method as a wrong value.
template <class F> F playlistCall(method m) { return reinterpret_cast<F>(m); }

using PlaylistPointCall = void *(*)(t_object *, t_atom_long, double, double, double, t_atom_long);
using PlaylistPointInItemCall = void *(*)(t_object *, t_atom_long, double, double, double, double, t_atom_long);

t_atom_long playlistModifiers(const juce::MouseEvent &e) { return graphics::translateModifiers(e.mods.getRawFlags()); }

juce::Colour playlistOwnerColour(t_object *owner, const char *attr, juce::Colour otherwise) {
    t_jrgba c{};
    // An owner without the attribute, or with one that does not read as a colour, gets the
    // fallback.
    if (!owner || !object_attr_get(owner, gensym(attr)) ||
        object_attr_getjrgba(owner, gensym(attr), &c) != KERNEL_ERR_NONE)
        return otherwise;
    return juce::Colour::fromFloatRGBA(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

} // namespace

// The mouse over the rows, which the tree view does not report per item:
// down, up, enter, exit, move and drag, each with the row under the
// pointer; and where the last release was.
class PlaylistComponent::MouseTracker : public juce::MouseListener {
public:
    explicit MouseTracker(PlaylistComponent &owner) : owner_(owner) {}
    juce::Point<int> lastUp;

    void mouseDown(const juce::MouseEvent &e) override { send("itemmousedown", e); }
    void mouseUp(const juce::MouseEvent &e) override {
        // The event may come from a component nested in the tree, so its point is converted to the
        // playlist's own coordinates. It is stored before the owner is told, and dropTarget reads
        // it.
        lastUp = e.getEventRelativeTo(&owner_).getPosition();
        send("itemmouseup", e);
    }
    void mouseMove(const juce::MouseEvent &e) override {
        const int row = rowAt(e);
        // Going from row 2 to row 3 sends an exit for 2 and an enter for 3, and no move; the next
        // movement within 3 sends itemmousemove. Going to the empty space sends the exit alone and
        // leaves hovered_ at -1.
        if (row != hovered_) {
            if (hovered_ >= 0) sendFor(hovered_, "itemmouseexit", e);
            hovered_ = row;
            if (row >= 0) sendFor(row, "itemmouseenter", e);
            return;
        }
        send("itemmousemove", e);
    }
    void mouseExit(const juce::MouseEvent &e) override {
        // Leaving a nested component also arrives here; while the pointer is still over the
        // playlist, mouseMove deals with the change of row.
        if (owner_.getLocalBounds().contains(e.getEventRelativeTo(&owner_).getPosition())) return;
        if (hovered_ >= 0) sendFor(hovered_, "itemmouseexit", e);
        hovered_ = -1;
    }
    void mouseDrag(const juce::MouseEvent &e) override {
        const int row = rowAt(e);
        // Unlike a move, a drag leaves hovered_ alone, and it is not reported while the pointer is
        // over no row.
        if (row < 0) return;
        if (method m = playlistOwnerMethod(owner_.owner_, "itemdragged")) {
            const juce::MouseEvent here = e.getEventRelativeTo(&owner_.tree());
            playlistCall<PlaylistPointCall>(m)(owner_.owner_, row, here.position.x, here.position.y, width(row),
                                               playlistModifiers(e));
        }
    }

private:
    int rowAt(const juce::MouseEvent &e) const {
        const juce::MouseEvent here = e.getEventRelativeTo(owner_.tree_.get());
        // Only y counts: a point beside a row's contents still belongs to that row. No item at all
        // fails the cast below and gives -1.
        juce::TreeViewItem *item = owner_.tree_->getItemAt(here.getPosition().y);
        auto *row = dynamic_cast<PlaylistItem *>(item);
        return row ? row->getIndex() : -1;
    }
    double width(int row) const {
        // The width is the one paintItem last stored, not a fresh measure; a row that does not
        // exist gives 0.
        juce::TreeViewItem *item = owner_.root_ ? owner_.root_->getSubItem(row) : nullptr;
        auto *p = dynamic_cast<PlaylistItem *>(item);
        return p ? p->lastPaintedWidth() : 0;
    }
    void send(const char *message, const juce::MouseEvent &e) {
        const int row = rowAt(e);
        if (row >= 0) sendFor(row, message, e);
    }
    // The point, and its y within the row.
    void sendFor(int row, const char *message, const juce::MouseEvent &e) {
        method m = playlistOwnerMethod(owner_.owner_, message);
        if (!m) return;
        const juce::MouseEvent here = e.getEventRelativeTo(owner_.tree_.get());
        const double y = here.position.y;
        playlistCall<PlaylistPointInItemCall>(m)(owner_.owner_, row, here.position.x, y, y - row * owner_.rowHeight_,
                                                 width(row), playlistModifiers(e));
    }

    PlaylistComponent &owner_;
    int hovered_ = -1;
};

// ---- the rows ----

int PlaylistItem::getItemHeight() const { return juce::roundToInt(component_.rowHeight()); }

void PlaylistItem::paintItem(juce::Graphics &g, int width, int height) {
    // The hidden root has index -1 and nothing to paint.
    if (index_ < 0) return;
    // Kept for the mouse messages, which pass the row's width to the owner.
    width_ = width;
    t_object *owner = component_.getOwner(), *view = component_.getView();
    const EditingServices &services = editingServices();
    // The toolkit hands over g with its origin at the row's top-left corner, so no further offset
    // is needed.
    t_jmatrix identity{1, 0, 0, 1, 0, 0};
    t_jgraphics *jg = jgraphics_create_for_paint(&g, &identity, width, height);
    if (!jg) return;
    jgraphics_save(jg);
    // The view has this context set only while the owner paints. It is set back to null before
    // jgraphics_destroy, or the view would be left with a pointer to a destroyed context.
    if (view && services.setViewDrawingContext) services.setViewDrawingContext(view, jg);
    if (method m = playlistOwnerMethod(owner, "paintitem")) {
        jgraphics_save(jg);
        jgraphics_rectangle(jg, 0, 0, width, height);
        jgraphics_clip(jg, 0, 0, width, height);
        jgraphics_identity_matrix(jg);
        playlistCall<void *(*)(t_object *, t_atom_long, t_object *, t_atom_long, double, double)>(m)(
            owner, index_, view, getIndexInParent(), double(width), double(height));
        // Undoes the clip, the matrix and whatever state the owner's painting changed, before the
        // view's context is taken away.
        jgraphics_restore(jg);
    }
    if (view && services.setViewDrawingContext) services.setViewDrawingContext(view, nullptr);
    jgraphics_restore(jg);
    jgraphics_destroy(jg);
}

void PlaylistItem::itemClicked(const juce::MouseEvent &e) {
    t_object *owner = component_.getOwner();
    // A right click only runs the menu: the owner gets no itemclicked for it. The owner fills
    // count and items, and without a getcontextualmenu method they stay 0 and null, so no menu
    // opens.
    if (e.mods.isRightButtonDown()) {
        method get = playlistOwnerMethod(owner, "getcontextualmenu");
        long count = 0;
        t_symbol **items = nullptr;
        if (get)
            playlistCall<void *(*)(t_object *, t_atom_long, long *, t_symbol ***)>(get)(owner, index_, &count, &items);
        // At the click on the screen, over the view's window.
        t_object *view = component_.getView();
        if (count > 0 && items && view) {
            const juce::Point<int> screen = e.getScreenPosition();
            const long choice = jmenu_proxy_popup(count, items, owner, screen.x, screen.y);
            // -1 means that nothing was chosen, and the owner is not told.
            if (choice != -1)
                if (method result = playlistOwnerMethod(owner, "contextualmenuresult"))
                    playlistCall<void *(*)(t_object *, t_atom_long, t_atom_long)>(result)(owner, index_, choice);
        }
        // The array comes from the owner but is freed here, after the choice has been delivered;
        // the symbols in it are left alone.
        sysmem_freeptr(items);
        return;
    }
    // This point is relative to the row, while the tracker's messages carry points relative to the
    // tree.
    if (method m = playlistOwnerMethod(owner, "itemclicked"))
        playlistCall<PlaylistPointCall>(m)(owner, index_, e.position.x, e.position.y, width_, playlistModifiers(e));
}

void PlaylistItem::itemDoubleClicked(const juce::MouseEvent &e) {
    t_object *owner = component_.getOwner();
    if (method m = playlistOwnerMethod(owner, "itemdoubleclicked"))
        playlistCall<PlaylistPointCall>(m)(owner, index_, e.position.x, e.position.y, width_, playlistModifiers(e));
}

void PlaylistItem::itemSelectionChanged(bool selected) {
    t_object *owner = component_.getOwner();
    if (index_ < 0) return;
    if (method m = playlistOwnerMethod(owner, "itemselected"))
        playlistCall<void *(*)(t_object *, t_atom_long)>(m)(owner, selected ? index_ : 0);
}

juce::String PlaylistItem::getTooltip() {
    t_object *owner = component_.getOwner();
    method m = playlistOwnerMethod(owner, "getitemhint");
    if (!m || index_ < 0) return {};
    char *text = nullptr;
    playlistCall<void *(*)(t_object *, t_atom_long, char **)>(m)(owner, index_, &text);
    // The hint is copied and the owner's text is not freed here; a text left null gives no
    // tooltip.
    return text ? juce::String::fromUTF8(text) : juce::String();
}

juce::var PlaylistItem::getDragSourceDescription() {
    t_object *owner = component_.getOwner();
    const EditingServices &services = editingServices();
    method m = playlistOwnerMethod(owner, "getdragdescription");
    // An empty value tells the tree that the row cannot be dragged. The same answer is given when
    // the owner returns null or no drag record can be made.
    if (!m || index_ < 0 || !services.newDrag || !services.dragToString) return {};
    t_symbol *name = nullptr, *role = nullptr;
    if (!playlistCall<void *(*)(t_object *, t_atom_long, t_symbol **, t_symbol **)>(m)(owner, index_, &name, &role))
        return {};
    if (role) object_attr_setsym(owner, gensym("dragrole"), role);
    if (name) object_method(owner, gensym("setname"), name);
    patcher::DragRecord *drag = services.newDrag();
    if (!drag) return {};
    // The record carries the owner itself, not the row; the row shows only in the role and name
    // set on the owner above. The string returned is what the drop side turns back into a record
    // with dragFromString.
    drag->items.push_back(owner);
    return juce::String(services.dragToString());
}

// A drop on a row gives that row's index with onItem 1 and ignores insertIndex: on row 3, target
// is 3. The hidden root, index -1, stands for the space between and below the rows: onItem is 0
// and target is the insert position, with a negative one taken as 0.
void PlaylistItem::dropTarget(int insertIndex, t_atom_long &target, t_atom_long &onItem) const {
    if (index_ >= 0) {
        target = index_;
        onItem = 1;
        return;
    }
    onItem = 0;
    target = insertIndex < 0 ? 0 : insertIndex;
    // Released below the middle of the first row of a list that has rows:
    // after the last one.
    const int rows = getNumSubItems();
    const int half = juce::roundToInt(component_.rowHeight()) / 2;
    if (target == 0 && rows > 0 && component_.getLastMouseUpPosition().y > component_.getY() + half) target = rows;
}

bool PlaylistItem::isInterestedInFileDrag(const juce::StringArray &files) {
    t_object *owner = component_.getOwner();
    method m = playlistOwnerMethod(owner, "candropfiles");
    if (!m) return false;
    // The vector owns the atoms, so the owner can use the array only during the call. For the root
    // the index passed is -1.
    std::vector<t_atom> paths(size_t(files.size()));
    for (int i = 0; i < files.size(); ++i) atom_setsym(&paths[size_t(i)], gensym(files[i].toRawUTF8()));
    return playlistCall<void *(*)(t_object *, t_atom_long, t_atom_long, t_atom *)>(m)(
               owner, index_, t_atom_long(paths.size()), paths.data()) != nullptr;
}

void PlaylistItem::filesDropped(const juce::StringArray &files, int insertIndex) {
    // Fetched while the item still exists, because the rebuild at the end goes through it. Without
    // a non-null answer from the owner the rows stay as they are.
    PlaylistComponent &component = component_;
    t_object *owner = component.getOwner();
    method m = playlistOwnerMethod(owner, "dropfiles");
    if (!m) return;
    t_atom_long target = 0, onItem = 0;
    dropTarget(insertIndex, target, onItem);
    std::vector<t_atom> paths(size_t(files.size()));
    for (int i = 0; i < files.size(); ++i) atom_setsym(&paths[size_t(i)], gensym(files[i].toRawUTF8()));
    // A rebuild deletes this item: nothing of it is touched after.
    if (playlistCall<void *(*)(t_object *, t_atom_long, t_atom_long, t_atom_long, t_atom *)>(m)(
            owner, target, onItem, t_atom_long(paths.size()), paths.data()))
        component.rebuildItems();
}

bool PlaylistItem::isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &source) {
    t_object *owner = component_.getOwner();
    const EditingServices &services = editingServices();
    method m = playlistOwnerMethod(owner, "item_acceptsdrag");
    if (!m || !services.dragFromString) return false;
    patcher::DragRecord *drag = services.dragFromString(source.description.toString().toStdString());
    if (!drag) return false;
    // Both position arguments are 0 whichever row is under the pointer, so the answer holds for
    // the whole list.
    return playlistCall<void *(*)(t_object *, t_atom_long, t_atom_long, void *)>(m)(owner, 0, 0, drag) != nullptr;
}

void PlaylistItem::itemDropped(const juce::DragAndDropTarget::SourceDetails &source, int insertIndex) {
    PlaylistComponent &component = component_;
    t_object *owner = component.getOwner();
    const EditingServices &services = editingServices();
    method m = playlistOwnerMethod(owner, "item_dragdrop");
    if (!m || !services.dragFromString) return;
    patcher::DragRecord *drag = services.dragFromString(source.description.toString().toStdString());
    if (!drag) return;
    t_atom_long target = 0, onItem = 0;
    dropTarget(insertIndex, target, onItem);
    // item_dragdrop takes the on-item flag before the index, the other way round from dropfiles.
    // As there, the rebuild deletes this item, so it must come last.
    if (playlistCall<void *(*)(t_object *, t_atom_long, t_atom_long, void *)>(m)(owner, onItem, target, drag))
        component.rebuildItems();
}

// ---- the component ----

PlaylistComponent::PlaylistComponent(t_object *view, t_object *creator, t_object *owner)
    : root_(std::make_unique<PlaylistItem>(*this, -1)), tree_(std::make_unique<juce::TreeView>()), view_(view),
      creator_(creator), owner_(owner), background_(playlistOwnerColour(owner, "bgcolor", juce::Colours::white)),
      elementColour_(playlistOwnerColour(owner, "elementcolor", juce::Colours::lightgrey)),
      mouseTracker_(std::make_unique<MouseTracker>(*this)) {
    // The tree does not own its root item; root_ does.
    tree_->setRootItem(root_.get());
    // The root does not show, but it still receives the drops that fall between rows.
    tree_->setRootItemVisible(false);
    // The hidden root has to be open for its rows to appear.
    tree_->setDefaultOpenness(true);
    tree_->setIndentSize(0);
    tree_->setColour(juce::TreeView::dragAndDropIndicatorColourId, kPlaylistDropIndicator);
    // Transparent, so that the background and lines drawn by paint show behind the rows.
    tree_->setColour(juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(*tree_);
    rebuildItems();
    // The true includes nested components; without it, events over the tree, which covers the
    // playlist, would not reach the tracker.
    addMouseListener(mouseTracker_.get(), true);
}

PlaylistComponent::~PlaylistComponent() {
    // The tracker and the root are detached first, so neither the playlist nor the tree is left
    // pointing at a deleted object while the members go.
    removeMouseListener(mouseTracker_.get());
    tree_->setRootItem(nullptr);
}

void PlaylistComponent::rebuildItems() {
    if (!tree_ || !root_) return;
    // Deletes the row items, so a pointer to one must not be used after a rebuild.
    root_->clearSubItems();
    method count = playlistOwnerMethod(owner_, "getnumitems");
    // The owner returns the count in a pointer-sized value, read back here as an integer. No
    // method, 0 or a negative count leaves the list empty.
    const t_atom_long n =
        count ? t_atom_long(reinterpret_cast<intptr_t>(playlistCall<void *(*)(t_object *)>(count)(owner_))) : 0;
    for (t_atom_long i = 0; i < n; ++i) root_->addSubItem(new PlaylistItem(*this, int(i)));
    tree_->repaint();
}

juce::Point<int> PlaylistComponent::getLastMouseUpPosition() const { return mouseTracker_->lastUp; }

void PlaylistComponent::setRowHeight(double height) {
    rowHeight_ = height;
    // Makes the tree ask the rows for their heights again; the repaint below renews the lines
    // drawn behind them.
    root_->treeHasChanged();
    repaint();
}

void PlaylistComponent::paint(juce::Graphics &g) {
    g.fillAll(background_);
    g.setColour(elementColour_);
    const int bottom = g.getClipBounds().getBottom();
    for (int i = 0;; ++i) {
        // Computed from i each time, so fractions do not add up: a height of 18.5 gives lines at
        // 0, 18, 37 and 55. They go on below the last row to the bottom of the area being painted.
        const int y = int(i * rowHeight_);
        // With a height of 0 or less, y would never pass the bottom and the loop would not end.
        if (y > bottom || rowHeight_ <= 0) break;
        g.fillRect(0, y, getWidth(), 1);
    }
}

void PlaylistComponent::resized() { tree_->setBounds(getLocalBounds()); }

} // namespace tessel::uikit
