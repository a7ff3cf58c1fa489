// One button of a patcher toolbar, standing for one entry of a toolbar
// definition: a command (a click runs it), a menu (a click opens it) or a
// control (the item hosts the component a control class makes). Its icon
// is a two-colour picture recoloured from named interface colours; hovered,
// it shows a caption; an entry whose menu answers a long press opens the
// menu after 600 ms; a draggable command's item can be dragged into a
// patcher. Made and deleted by its toolbar's factory. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "patcherview/toolbar_caption.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/toolbar.h"

namespace tessel::patcherview {

class PatcherToolbarComponent;

class PatcherToolbarItemComponent : public juce::ToolbarItemComponent,
                                    private juce::Timer,
                                    public ToolbarCaptionContainer {
public:
    // Command flags the item reads.
    static constexpr int kHasState = 0x40, kGlow = 0x80, kMenuBehind = 0x100, kDraggable = 0x400;
    static constexpr int kFirstItemLength = 34, kItemLength = 29, kMinLength = 27, kMaxLength = 37;
    static constexpr float kIconSize = 16.0f;
    static constexpr int kLongPressMs = 600;
    static constexpr int kDragImageSize = 24;

    PatcherToolbarItemComponent(PatcherToolbarComponent &toolbar, int itemId, t_toolbaritem *entry);
    ~PatcherToolbarItemComponent() override;

    t_toolbaritem *entry() const { return entry_; }
    t_jcommand *command() const { return command_; }
    PatcherToolbarComponent &toolbar() const { return toolbar_; }
    bool hasIcon() const { return icon_ != nullptr; }
    juce::Component *hostedComponent() const { return hosted_; }

    // The caption text: the command's caption (its down caption while on)
    // or label, the menu's or the control's label, and the key the key
    // commands give the command.
    juce::String itemText() const;
    // The colours the icon is drawn in now.
    juce::Colour backgroundColour() const;
    juce::Colour iconColour() const;
    // The caption's text follows the caption owner of the view, else the
    // item's text; called at every refresh of the items' states.
    void refreshCaption();
    // Set by the factory's refresh when the item is no toggle button.
    bool ticked = false;
    bool toggledOn() const { return getToggleState() || ticked; }

    bool getToolbarItemSizes(int thickness, bool vertical, int &preferred, int &minimum, int &maximum) override;
    void paintButtonArea(juce::Graphics &g, int width, int height, bool over, bool down) override;
    void contentAreaChanged(const juce::Rectangle<int> &) override {}
    juce::String getTooltip() override { return {}; }

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void visibilityChanged() override;
    void enablementChanged() override;
    void resized() override;
    void clicked(const juce::ModifierKeys &modifiers) override;

    // The view a hosted control works on: the current tab's, else the frame's.
    t_object *getCurrentView() const;
    // The icon square (kIconSize) centred in the given size; the item's own
    // size when both are 0.
    juce::Rectangle<float> getIconBounds(int width = 0, int height = 0) const;
    // Draws the drawable in the icon square of that size with a glow of
    // radius 3.9 in the command's own colour, else "toolbar_enabled_on".
    void drawIconGlowing(juce::Graphics &g, juce::Drawable &drawable, int width, int height);

    // Runs the entry as a click does (its command, or its menu popup).
    void clickEntry();
    bool menuOpen() const { return menuOpen_; }

private:
    void timerCallback() override;
    void paintMenuBehind(juce::Graphics &g, juce::Colour ink, int width, int height);
    void openMenuPopup();
    void startDrag();
    t_object *windowOfView() const;
    juce::Drawable *drawnIcon() const;

    PatcherToolbarComponent &toolbar_;
    t_toolbaritem *entry_;
    t_jcommand *command_ = nullptr;
    std::unique_ptr<juce::Drawable> icon_, downIcon_;
    bool dismissOnClick_ = false;
    juce::Point<int> downScreen_, downPosition_;
    bool pressed_ = false, longPressFired_ = false, menuOpen_ = false, dragging_ = false;
    t_object *controlObject_ = nullptr;
    juce::Component *hosted_ = nullptr; // made by the control object, owned here
    std::unique_ptr<juce::GlowEffect> glow_;
};

} // namespace tessel::patcherview
