// The component of one box in one view. It never draws a box by itself: it
// wraps the toolkit's paint in a drawing context and calls the box's
// "paint" and "paintoverchildren" by name, and around them draws what every
// box shares (background, border, inlets and outlets, the selection outline
// and the editing marks). It passes the mouse, the keys and focus to the
// box's object after the canvas decided the event is the object's, hosts
// the box's text field editor, and keeps the box's cached layers of this
// view. It reaches 7 canvas units beyond its box on every side.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "editing/drag_recipient.h"
#include "patcherview/selectable_component.h"
#include "patcherview/box_access.h"
#include "tessel/graphics/types.h"

namespace tessel::patcherview {

class PatcherComponent;
class TextfieldComponent;

// Canvas units a box component reaches beyond its box.
constexpr double kBoxMargin = 7.0;

class BoxComponent : public SelectableComponent, public juce::TooltipClient, public editing::DragRecipient {
public:
    BoxComponent(PatcherComponent &canvas, t_object *box);
    ~BoxComponent() override;

    PatcherComponent &canvas() const { return canvas_; }
    t_object *box() const { return box_; }
    t_object *view() const;
    // The margin in pixels at the current zoom.
    int marginPixels() const;
    // The box's rectangle of the view's mode.
    t_rect currentRect() const;
    // Where a cord meets inlet or outlet `index`: the centre of its top
    // (inlet) or bottom (outlet) edge, in canvas units; false when the box
    // has no such inlet or outlet.
    bool cordPoint(int index, bool outlet, double &x, double &y) const;

    t_object *getObject() override { return box_; }
    // Drops onto the box: the box is the target, in its own view.
    t_object *getTargetObject() override { return box_; }
    t_object *getTargetView() override { return view(); }
    void itemDropped(const juce::String &description, juce::Component *source, int x, int y) override;
    using editing::DragRecipient::itemDropped;
    t_symbol *getKindSymbol() override;
    bool canSelect() override;
    void getCanvasRect(double &x, double &y, double &width, double &height) override;

    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    void paintOverChildrenZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    virtual void paintFrameAndIO(t_jgraphics *g, const BoxDrawParams &params);
    virtual void lockChanged(bool locked);
    virtual bool hostsView() const { return false; }
    virtual void forgetContainedComponent() {}

    void presentationChanged();
    void invalidateLayers();
    void invalidateEditLayers();
    void repaintInterior(double margin);
    void setContainedComponent(juce::Component *c);
    juce::Component *containedComponent() const { return contained_.get(); }
    void startProgress(double *progress);
    void stopProgress();

    // The box's cached layers of this view.
    t_object *getLayer(t_symbol *name, bool create);
    t_max_err invalidateLayer(t_symbol *name);
    void invalidateAllLayers();
    t_max_err removeLayer(t_symbol *name);

    // Text editing of the box's text field.
    TextfieldComponent *textfieldComponent() const { return textfield_.get(); }
    bool beginTextEditing(const juce::KeyPress *key);
    void endTextEditing();
    void insertEditorText(const juce::String &text);
    void setTextSelection(int start, int length);
    bool hasTextSelection() const;
    void textChanged(const juce::String &text);

    // The object's method for the mouse event, with the view, the point in
    // box coordinates and the modifier bits.
    t_atom_long sendMouseToObject(const juce::MouseEvent &e, t_symbol *selector);
    void getMouseEventInfo(const juce::MouseEvent &e, t_pt &point, long &modifiers) const;
    bool leftEdgeStripContains(const juce::MouseEvent &e) const;
    void updateClue();
    // The pointer left the box: its clue goes from the clue window.
    void clearClue();
    // Tells the patcher's box-mouse clients (each with the box and the
    // view) that the pointer entered, moved over or left the box.
    void tellBoxMouseClients(const char *selector);

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
    bool hitTest(int x, int y) override;
    juce::MouseCursor getMouseCursor() override;
    bool keyPressed(const juce::KeyPress &key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusGained(FocusChangeType) override {}
    void focusLost(FocusChangeType) override;
    void focusOfChildComponentChanged(FocusChangeType) override;
    void resized() override;
    void moved() override;

    juce::String getTooltip() override;

    // Hover marks the canvas's listeners set: the inlet or outlet a cord
    // would connect to, and the box under the pointer (its inlets and
    // outlets drawn larger).
    int hotInlet = -1, hotOutlet = -1;
    bool ioExpanded = false;

protected:
    // Lets go of the contained component without deleting it (a hosted
    // view owns its canvas).
    void releaseContainedComponent() { (void)contained_.release(); }

private:
    class MouseListener;
    class MovementWatcher;

    void layOutChildren();
    void focusGainedHandling();
    void focusLostHandling();
    void releaseHeldKeys();
    t_jgraphics *makeContext(juce::Graphics &g, const juce::AffineTransform &t, const t_rect &r);
    void paintSelection(t_jgraphics *g, const t_rect &r, int corner);

    PatcherComponent &canvas_;
    t_object *box_;
    std::unique_ptr<MouseListener> mouseListener_;
    std::unique_ptr<TextfieldComponent> textfield_;
    std::unique_ptr<juce::Component> contained_;
    bool containedTakesClicks_ = true, containedChildrenTakeClicks_ = true;
    juce::Component::SafePointer<juce::Component> mouseForwardTarget_;
    std::unique_ptr<MovementWatcher> movementWatcher_;
    juce::MouseCursor savedCursor_;
    bool hasFocus_ = false, mouseDownOnObject_ = false, clueShown_ = false;
    t_hashtab *layers_ = nullptr;
    BoxDrawParams bgLayerParams_, frameLayerParams_;
    bool bgParamsKnown_ = false, frameParamsKnown_ = false;
    std::unique_ptr<juce::ProgressBar> progress_;
    juce::Path selectionPath_;
    bool selectionPathValid_ = false;
    int selectionCorner_ = 0;
    double selectionWidth_ = 0, selectionHeight_ = 0;
    juce::Point<int> dragDeltaPosition_;
};

// The program's modifier bits of a toolkit modifier set (without the repeat
// bit): Ctrl 1 and 4, Shift 2, Alt 8, the buttons 16, 32 and 128, 64, and
// Caps Lock 256.
long modifierBitsOf(const juce::ModifierKeys &mods);

} // namespace tessel::patcherview
