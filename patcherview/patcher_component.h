// The editing canvas of one patcher view: a scrolling viewport over the
// content component, a 65536-pixel world component holding six stacked
// layers, one component per box and per patch cord, the view's selections,
// what the pointer is over, and the decision for every mouse event on a box
// whether it operates the box's object or edits the patcher. The canvas
// never changes the patcher itself; the view tells it of every change of
// its patcher. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "editing/drag_recipient.h"
#include "patcherview/canvas_listener.h"
#include "patcherview/selectable_component.h"
#include "tessel/graphics/types.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/qelem.h"
#include "uikit/zoomable_component.h"

namespace tessel::patcherview {

class BoxComponent;
class PatchlineComponent;
class NewCordComponent;
class BoxSizingComponent;
class AlignmentGuideComponent;
class TingeComponent;
class BoxScalingComponent;
class PatcherViewport;
class PatcherContentComponent;
class PatchlineHandleComponent;
class PatchlineDeleterComponent;
class DragoverFeedbackBadgeComponent;
class PatcherComponentDisableScreen;
class PaletteTargetComponent;
class InspectorButtonComponent;

// What the pointer is over; the same numbers are the kinds of a box press.
enum HitKind {
    kHitNothing = 0,
    kHitBox = 1,
    kHitInlet = 2,
    kHitOutlet = 3,
    kHitSizing = 4,
    kHitCord = 5,
    kHitLockedCord = 6
};

class PatcherComponent : public juce::Component, public editing::DragRecipient {
public:
    enum Layer {
        kBackgroundBoxLayer,
        kBoxLayer,
        kCordLayer,
        kEditingAidLayer,
        kPatchingOverlayLayer,
        kPresentationOverlayLayer,
        kLayerCount
    };
    // The shared fade time of components that come and go.
    static constexpr int kFadeMs = 200;
    // The modes of the controller's "setboxrect": the rectangle alone, or
    // applied by the box with its font scaled to the new height.
    static constexpr t_atom_long kSetBoxRect = 1, kSetBoxRectScalingFont = 3;

    PatcherComponent(t_object *patcher, t_object *view);
    ~PatcherComponent() override;

    t_object *patcher() const { return patcher_; }
    t_object *view() const { return view_; }
    uikit::PatcherZoom &zoom() { return zoom_; }
    PatcherViewport &viewport() { return *viewport_; }
    PatcherContentComponent &content() { return *content_; }
    juce::Component &world() { return *world_; }
    juce::Component &layer(Layer l) { return *layers_[size_t(l)]; }

    bool isLocked() const;
    bool isPresentation() const;
    juce::Colour getBackgroundColour() const;

    // Box and cord components, as the view's notifications ask.
    BoxComponent *getBoxComponent(t_object *box) const;
    PatchlineComponent *getPatchlineComponent(t_object *cord) const;
    const std::vector<std::unique_ptr<BoxComponent>> &boxComponents() const { return boxes_; }
    const std::vector<std::unique_ptr<PatchlineComponent>> &cordComponents() const { return cords_; }
    void addBoxComponent(t_object *box);
    void removeBoxComponent(t_object *box);
    void placeBoxComponent(t_object *box);
    void updateBoxVisibility(t_object *box);
    void updateBoxFocus(t_object *box);
    void updateBoxClicks(t_object *box);
    void updateBoxPresentation(t_object *box);
    void grabBoxFocus(t_object *box);
    void refreshBoxTextField(t_object *box);
    void boxRectChanged(t_object *box);
    void addPatchlineComponent(t_object *cord);
    void removePatchlineComponent(t_object *cord);
    void patchlineChanged(t_object *cord);
    void updatePatchlineVisibility(t_object *cord);

    void updateForLockAndPresentation(bool animate);
    void updateBackgroundLayerClicks();
    void refreshImageBuffering();
    PatcherComponent *getOutermostCanvas();

    // The zoom factor (values within a hair of 1 are 1), keeping the point
    // given in place, else the centre of the selected boxes or of the
    // visible area.
    void setZoom(double zoom, bool keepPoint, juce::Point<double> point);
    // Sizes the content to the boxes, the view's minimum span and the
    // visible area, keeping the visible top-left canvas point; many
    // requests through the relayout element make one run. Does nothing
    // while boxes are moved or sized.
    void layoutCanvas();
    void setRelayoutPending();
    // The visible part of the canvas in canvas units.
    t_rect visibleCanvasArea() const;
    // Scrolling, over 200 ms when animated: the least movement that shows
    // the rectangle; the point to the top-left; the selected boxes with a
    // margin of 20; the canvas point (-x, -y) to the top-left with the
    // view's minimum span set to show it.
    void scrollToShowRect(const t_rect &r, bool animate);
    void scrollToPoint(double x, double y, bool animate);
    void scrollToShowSelection(bool animate);
    void setViewOrigin(double x, double y);
    // Every drag step of the canvas and its boxes: past the visible area
    // the view moves by a fifth of the overshoot.
    void autoscrollForDrag(const juce::MouseEvent &e);

    // Pictures: the canvas rectangle as the canvas paints it at its current
    // zoom (background, boxes, cords); a box's interior alone, without its
    // children or the selection highlight, the size given in canvas units at
    // the current zoom. Invalid images when there is nothing to grab.
    juce::Image renderImage(const t_rect &r);
    // The content with its children over the canvas rectangle (all of it
    // without a positive size), without selection marks; with selected
    // only, just the selected boxes and the cords between them. Hidden
    // states and selections are as before afterwards.
    juce::Image createSnapshot(const t_rect &r, bool selectedOnly);
    bool snapshotInProgress() const { return snapshotInProgress_; }
    juce::Image snapshotBox(t_object *box, double width, double height);

    // Selections of the view.
    SelectedComponentSet boxSelection, cordSelection;
    void deselectAll();

    // The hover state: kind, component and inlet, outlet or segment index.
    void setHover(int kind, juce::Component *component, int index);
    void clearHover() { setHover(kHitNothing, nullptr, 0); }
    int hoverKind() const { return hoverKind_; }
    juce::Component *hoverComponent() const { return hoverComponent_.getComponent(); }
    int hoverIndex() const { return hoverIndex_; }

    // The box mouse decisions: true when the event goes on to the object.
    bool boxMouseEnter(const juce::MouseEvent &e, BoxComponent &box);
    bool boxMouseMove(const juce::MouseEvent &e, BoxComponent &box);
    bool boxMouseDown(const juce::MouseEvent &e, BoxComponent &box, int hintKind, int hintIndex,
                      bool allowEditOnClick);
    bool boxMouseDrag(const juce::MouseEvent &e, BoxComponent &box);
    // Boxes dragged past the window's edge: a drag of their copies begins.
    bool pointerOutsideWindow(const juce::MouseEvent &e) const;
    void dragSelectionOut();
    bool boxMouseUp(const juce::MouseEvent &e, BoxComponent &box);
    bool boxMouseExit(const juce::MouseEvent &e, BoxComponent &box);
    void setEditingBox(BoxComponent *box);
    BoxComponent *editingBox() const { return editingBox_; }
    void setInteractingBox(BoxComponent *box);
    BoxComponent *interactingBox() const;
    bool getUnlockedInteraction() const;
    bool getSelectionColor(juce::Colour &colour);
    bool hasNewPatchlines() const;
    bool draggingBoxes() const { return moving_ || resizing_; }
    bool mouseDownActive() const { return mouseDownActive_; }
    // A drag from elsewhere (a toolbar item, a palette) is under way over
    // the program: the content shows itself ready for a drop.
    bool dragInProgress() const { return dragInProgress_; }
    void setDragInProgress(bool active);

    // Editing an unlocked view; every change goes through the patcher's
    // editing controller, one transaction per gesture.
    t_object *controller() const;
    // Selects the boxes (and cords) the world rectangle meets, or all
    // without one; toggling against the selection the band started with.
    void selectInRect(bool includeCords, const juce::Rectangle<int> *worldRect, bool toggle);
    void beginMovingSelection(int byMouse);
    void beginMovingBoxes(const std::vector<BoxComponent *> &boxes, const char *name, int byMouse);
    // Offsets from where the move began, in canvas units.
    void moveBoxes(double dx, double dy);
    void endMovingBoxes();
    // Sizing by a grow handle (kinds clockwise from the top-left corner).
    void beginSizingSelection(int handle);
    void sizeBoxes(double dx, double dy);
    void endSizingBoxes();
    static void constrainProportions(int handle, double &left, double &top, double &right, double &bottom,
                                     const t_rect &start);
    // While boxes move or are sized: the badges of boxes that another
    // box's object reacts to (it answers "testdragoverfeedback"); all go
    // when the gesture ends.
    void updateDragoverFeedback(bool ending);
    DragoverFeedbackBadgeComponent *dragoverBadge(t_object *box) const;
    // The component name of a box's badge: the box's identity in lower-case
    // hexadecimal followed by "_dofbadge".
    static juce::String dragoverBadgeName(t_object *box);
    // The grow handles of a box as its selection asks.
    void updateSizingHandles(SelectableComponent *item);
    void nudgeSelection(double dx, double dy);
    // The edit commands; in a locked view they go to the focused box, and
    // while a box's text is edited, to its editor.
    void duplicateSelection();
    // Every box of the view's mode; while a box's text is edited, all of
    // that text.
    void selectAll();
    // The copies of an Alt-drag: on top of the boxes they copy, then selected.
    void duplicateSelectionInPlace();
    void clearSelection();
    void pasteClipboard();
    // Paste with the copies' top-left corner where the last press was (the
    // context menu's paste).
    void contextualPasteClipboard();
    void copySelection();
    // The copy in the compressed patcher text form.
    void copySelectionCompressed();
    void cutSelection();
    void deleteSelection();
    BoxComponent *getFocusedBoxComponent();
    // Ends the text editing of the box being edited; the component of the
    // box that stands there afterwards (a retyped box is a new one), or
    // none.
    BoxComponent *endEditingBox();
    // After an item joined or left a selection.
    void selectionChanged(SelectableComponent *item);
    // A new object box at the canvas point, its text being edited.
    t_object *newObjectAtPoint(double x, double y, long modifiers);
    // The cord being made from an outlet (or back from an inlet). In
    // segmented mode (the "segpatchcords" preference, inverted by Shift at
    // the press) each press adds a bend until one lands on a target.
    void beginNewCord(BoxComponent &box, int index, bool fromOutlet, bool segmented = false);
    void updateNewCord(juce::Point<int> world);
    // Connects the cord being made to the hovered inlet (or outlet); with
    // Shift held a new cord starts at once from the same end.
    bool completeNewCord(bool shift = false);
    void addSegmentToNewCord(juce::Point<int> world);
    void removeLastSegmentOfNewCord();
    bool segmentedCord() const { return segmentedCord_; }
    bool cordCompleted() const { return cordCompleted_; }
    size_t retractingCordCount() const { return retracting_.size(); }
    // The world pixels the cord being made covers (empty without one).
    juce::Rectangle<int> newCordBounds() const;
    // The last pointer positions in canvas units, the newest first; the
    // direction of a cord gesture comes from them.
    void addToMouseTrail(juce::Point<int> world);
    void clearMouseTrail() { mouseTrail_.clear(); }
    const std::vector<juce::Point<double>> &mouseTrail() const { return mouseTrail_; }
    // Lets the cords being made go; at once (the view is locked or goes
    // away) cord ends carried by a handle go back where they were and a
    // loose cord vanishes, otherwise it retracts (slowly with Shift held).
    void endNewCords(bool atOnce = false);
    // Cord handles: two per selected cord on the editing-aid layer, and at
    // most one active handle (the one under the pointer or being dragged),
    // which outlives the selection of its cord until the pointer leaves it.
    void setActivePatchlineHandle(PatchlineHandleComponent *handle);
    PatchlineHandleComponent *activePatchlineHandle() const { return activeHandle_; }
    void updatePatchlineHandles();
    void addPatchlineHandles(PatchlineComponent &cord);
    void removePatchlineHandles();
    void forgetPatchlineHandleTarget(PatchlineComponent *cord);
    std::vector<PatchlineHandleComponent *> patchlineHandles() const;
    // The cord deleter over a cord of a locked view with "lockededit" on,
    // centred on the canvas point; the canvas owns it.
    void showPatchlineDeleter(PatchlineComponent &cord, double x, double y);
    void removePatchlineDeleter();
    PatchlineDeleterComponent *patchlineDeleter() const { return deleter_.get(); }
    // The rubber band in world pixels; empty when none is drawn.
    juce::Rectangle<int> rubberBand() const { return rubberBandActive_ ? rubberBand_ : juce::Rectangle<int>(); }

    // Snapping: the view's "gridsnap" and "snaptoobjects" with Ctrl
    // inverting them as a pair; a dragged screen position aligned with a
    // box's left or top edge (within 3) or put on the grid, with guides.
    void getSnapModes(bool &grid, bool &objects) const;
    void snapDragPosition(int &screenX, int &screenY);
    // The alignment guides on the editing-aid layer; the canvas owns them.
    AlignmentGuideComponent *addAlignmentGuide(double x1, double y1, double x2, double y2);
    void removeAlignmentGuide(AlignmentGuideComponent *guide, bool fade);
    void removeAlignmentGuides();
    size_t alignmentGuideCount() const { return guides_.size(); }

    // Drops onto the canvas: the patcher is the target; everything but a
    // colour is snapped like a dragged position, the drop reaching the
    // patcher in canvas coordinates.
    t_object *getTargetObject() override { return patcher_; }
    t_object *getTargetView() override { return view_; }
    bool adjustDropPosition(const juce::String &description, juce::Component *source, int x, int y,
                            juce::Point<int> &offset) override;
    void itemDragExit(const juce::String &description, juce::Component *source) override;
    void itemDropped(const juce::String &description, juce::Component *source, int x, int y) override;
    void filesDropped(const juce::StringArray &files, int x, int y) override;
    void textDropped(const juce::String &text, int x, int y) override;
    using editing::DragRecipient::itemDragExit;
    using editing::DragRecipient::itemDropped;
    // The boxes of the move or size gesture in progress, and its grow handle.
    const std::vector<juce::Component::SafePointer<BoxComponent>> &movingBoxes() const { return movingArray_; }
    // The boxes of that gesture still there, as object atoms.
    std::vector<t_atom> movingBoxAtoms() const;
    int sizingHandle() const { return sizingHandle_; }

    // The scaling tool over the selected boxes: made, or deleted when it
    // exists.
    void toggleScalingTool();
    BoxScalingComponent *scalingTool() const { return scalingTool_.get(); }

    // The view's "disableui": a pale screen over the whole canvas that
    // takes every click while on.
    void setDisabled(bool on);
    PatcherComponentDisableScreen *disableScreen() const { return disableScreen_.get(); }
    // The view's "showtarget": the pulsing marker where a palette drop
    // lands, at the canvas point; one at a time.
    void showPaletteTarget(int x, int y);
    void removePaletteTarget();
    PaletteTargetComponent *paletteTarget() const { return paletteTarget_.get(); }
    // The round button on the left edge of the hovered box; its press opens
    // the box's modify menu through showBoxModifyMenu, which removes it.
    void updateInspectorButton(const juce::MouseEvent &e, BoxComponent &box, int hitKind);
    void removeInspectorButton();
    // Escape: away, and not offered again on that box until the pointer
    // has left its edge.
    void dismissInspectorButton();
    InspectorButtonComponent *inspectorButton() const { return inspectorButton_.get(); }
    void showBoxModifyMenu(BoxComponent &box);

    // A tinge over the canvas span; it fades after a second unless kept.
    // The canvas owns it until it has faded.
    TingeComponent *showTinge(const t_rect &span, bool keep);
    size_t tingeCount() const { return tinges_.size(); }

    // Keys (from the content component and the box text editors).
    bool handleKeyPress(const juce::KeyPress &key);
    bool handleKeyStateChanged(bool isKeyDown);
    bool sendKeyToObject(t_object *object, const juce::KeyPress &key, t_symbol *selector);

    // Listeners, owned from here on; added once.
    void addListener(std::unique_ptr<PatcherComponentListener> listener);
    const std::vector<std::unique_ptr<PatcherComponentListener>> &listeners() const { return listeners_; }
    template <class F> void tellListeners(F &&f) {
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) f(**it);
    }

    void paint(juce::Graphics &g) override;
    void resized() override;
    bool hitTest(int x, int y) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override { visibilityChanged(); }
    void lookAndFeelChanged() override;
    void focusGained(FocusChangeType cause) override;
    bool keyPressed(const juce::KeyPress &) override { return false; }
    bool keyStateChanged(bool) override { return false; }
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    // A canvas shown inside a box of another canvas (an embedded patcher):
    // the pointer entering or leaving the canvas (any of its components)
    // enters or leaves that box, which the outer patcher's box-mouse
    // clients hear.
    void pointerEntered();
    void pointerLeft();

private:
    class PointerWatcher;
    std::unique_ptr<PointerWatcher> pointerWatcher_;
    bool dragInProgress_ = false;
    struct MovedCordEnd;
    void endBoxDrag();
    std::vector<t_atom> selectedBoxAtoms();
    // Runs an edit of the controller made in this view.
    void withControllerView(const std::function<void(t_object *)> &edit);
    bool routeEditCommand(const char *boxSelector, int editorCommand);
    bool selectBoxInDirection(int direction);
    bool walkCords(int direction);
    void revealBox(BoxComponent &box);
    void findCordTarget(double x, double y);
    // The candidates the gesture of the mouse trail points at.
    void filterByGesture(t_object *fixed, int fixedIndex, int32_t &count, t_atom *av);
    // Presses and drags on a cord: selecting, removing a bend with Ctrl,
    // dragging a segment between two bends.
    void pressPatchline(const juce::MouseEvent &e, PatchlineComponent &cord, int segment);
    // The segment follows the pointer from one drag point to the next.
    void dragCordSegment(juce::Point<int> from, juce::Point<int> to);
    // The edges of the patcher's initial window rectangle under the
    // pointer, and their drag.
    struct OpenRectEdges {
        bool right = false, bottom = false, deviceWidth = false;
    };
    OpenRectEdges hitTestOpenRectEdges(juce::Point<double> canvasPoint);
    void dragOpenRect(juce::Point<int> world);
    void dragPatchlineHandle(const juce::MouseEvent &e);
    // Lands the moved ends on the target box from the index on, puts them
    // back where they were, or (neither) leaves moved cords removed.
    void finishHandleDrag(BoxComponent *target, int index, bool putBack);
    t_object *reconnectMovedEnd(MovedCordEnd &m, t_object *box, int index, bool moved);
    void updateMovedEnds(juce::Point<int> world);
    void eraseHandle(PatchlineHandleComponent *handle);
    // The offset of a moved cord end from the pointer, by its own index.
    double handleOffset(int freeIndex) const;
    bool handleTargetTakesAll(t_object *target, int index) const;
    static void handleRefreshTask(PatcherComponent *canvas);
    PatchlineComponent *patchlineAt(juce::Point<int> world, int &segment);
    void repaintRubberBand();
    static void relayoutTask(PatcherComponent *canvas);
    void notifyView(const char *message, void *data = nullptr);
    juce::Point<double> patcherPoint(const juce::MouseEvent &e) const;
    long modifierBits(const juce::MouseEvent &e) const;

    t_object *patcher_;
    t_object *view_;
    uikit::PatcherZoom zoom_;
    std::unique_ptr<PatcherViewport> viewport_;
    std::unique_ptr<PatcherContentComponent> content_;
    std::unique_ptr<juce::Component> world_;
    std::array<std::unique_ptr<juce::Component>, kLayerCount> layers_;
    std::vector<std::unique_ptr<BoxComponent>> boxes_;
    std::vector<std::unique_ptr<PatchlineComponent>> cords_;
    std::unordered_map<t_object *, BoxComponent *> boxTable_;
    std::unordered_map<t_object *, PatchlineComponent *> cordTable_;
    std::vector<std::unique_ptr<PatcherComponentListener>> listeners_;
    t_qelem *relayout_ = nullptr;
    bool showCordsWhenUnlocked_ = true;

    // Hover.
    int hoverKind_ = kHitNothing, hoverIndex_ = 0;
    juce::Component::SafePointer<juce::Component> hoverComponent_;

    // The box gesture in progress.
    bool mouseDownActive_ = false, lockedAtMouseDown_ = false;
    juce::Point<int> downPoint_, lastPoint_;
    int hitKind_ = kHitNothing, hitIndex_ = 0, previousHitKind_ = kHitNothing;
    juce::ModifierKeys modifiersAtDown_;
    juce::Component::SafePointer<BoxComponent> mouseDownBox_, interactingBox_;
    BoxComponent *editingBox_ = nullptr;
    juce::Component::SafePointer<PatcherComponent> editingCanvas_;
    bool editOnClick_ = false, addedByShiftClick_ = false, duplicated_ = false, moving_ = false, resizing_ = false;
    bool draggedOut_ = false; // the selection left the window as a drag of copies
    bool rightReleaseMarker_ = false;
    std::vector<t_object *> newPatchlines_; // cords being drawn
    std::unique_ptr<NewCordComponent> newCord_;
    juce::Component::SafePointer<BoxComponent> cordFixedBox_;
    int cordFixedIndex_ = 0;
    bool cordFromOutlet_ = true;

    // Cord handles and the ends they drag. Each moved end is drawn from its
    // cord's fixed end to the pointer; the cords themselves change only when
    // the drag lands, as one step.
    struct MovedCordEnd {
        juce::Component::SafePointer<BoxComponent> fixed;
        int fixedIndex = 0;
        int freeIndex = 0;                 // the index the end had at the handle's box
        std::unique_ptr<NewCordComponent> line; // null for the cord the handle follows
        t_dictionary *state = nullptr;     // colour, hidden, disabled; owned
        std::vector<t_atom> midpoints;     // of a moved cord
        t_symbol *paintMethod = nullptr;
    };
    std::vector<std::unique_ptr<PatchlineHandleComponent>> handles_;
    PatchlineHandleComponent *activeHandle_ = nullptr;
    t_qelem *handleRefresh_ = nullptr;
    std::vector<MovedCordEnd> movedEnds_;
    bool handleDragSeveral_ = false, moveNotDuplicate_ = false;
    juce::Point<double> handleDragPoint_; // where the drag began, canvas units
    juce::Component::SafePointer<BoxComponent> handleStartBox_;
    int handleStartIndex_ = 0;
    double ioSpacing_ = 0;
    std::unique_ptr<PatchlineDeleterComponent> deleter_;
    bool segmentedCord_ = false, cordCompleted_ = false, snapshotInProgress_ = false;
    std::vector<juce::Point<double>> cordBends_; // canvas units, from the fixed end
    std::vector<std::unique_ptr<NewCordComponent>> retracting_;
    std::vector<juce::Point<double>> mouseTrail_;
    juce::Component::SafePointer<PatchlineComponent> segmentCord_;
    int segmentIndex_ = 0;
    bool firstSegmentStep_ = false;
    // The initial window rectangle's drag: which edges, and the rectangle
    // (width from "devicewidth" in device-width mode) at the press.
    OpenRectEdges openRectDrag_;
    t_rect openRectAtPress_{0, 0, 0, 0};

    // Moving boxes and the rubber band.
    std::vector<juce::Component::SafePointer<BoxComponent>> movingArray_;
    // The items that follow a move by translation until it ends: the moving
    // boxes, their grow handles and their cords.
    std::vector<juce::Component::SafePointer<uikit::ZoomableComponent>> translated_;
    // Of those, the cords drawn from a picture of their own meanwhile, and
    // the largest picture a cord gets (pixels).
    std::vector<juce::Component::SafePointer<uikit::ZoomableComponent>> picturedCords_;
    static constexpr int kMovedCordPictureArea = 256 * 256;
    void translateWhileMoving(bool on);
    bool transactionOpen_ = false, firstMoveStep_ = false, dragFlag_ = false;
    double lastMoveDx_ = 0, lastMoveDy_ = 0; // the offset of the last move step
    bool rubberBandActive_ = false, buttonDown_ = false;
    juce::Rectangle<int> rubberBand_;
    int sizingHandle_ = 9;
    std::unordered_map<BoxComponent *, std::vector<std::unique_ptr<BoxSizingComponent>>> sizingHandles_;
    std::vector<std::unique_ptr<AlignmentGuideComponent>> guides_;
    std::vector<std::unique_ptr<TingeComponent>> tinges_;
    std::unique_ptr<BoxScalingComponent> scalingTool_;
    std::unique_ptr<PatcherComponentDisableScreen> disableScreen_;
    std::unique_ptr<PaletteTargetComponent> paletteTarget_;
    std::unique_ptr<InspectorButtonComponent> inspectorButton_;
    juce::Component::SafePointer<BoxComponent> inspectorDismissed_;
    // The boxes of the patcher that react to boxes moved over them, found
    // when a gesture begins, and the badges shown in this canvas.
    std::vector<t_object *> dragoverResponders_;
    struct DragoverBadge {
        t_object *box;
        std::unique_ptr<DragoverFeedbackBadgeComponent> badge;
    };
    std::vector<DragoverBadge> dragoverBadges_;
    void findDragoverResponders();
    void showDragoverBadge(BoxComponent &box, t_object *other);
    void removeDragoverBadge(t_object *box);
};

} // namespace tessel::patcherview
