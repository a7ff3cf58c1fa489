// The drawer at the right of a patcher window and the divider that sizes
// it. The drawer shows one content component under an optional header and
// keeps its width in the view's drawer controller ("drawerwidth"); the
// divider, dragged, makes the drawer wider or narrower and tells its
// listener (the frame) when a drag starts and ends.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class DividerComponentListener {
public:
    virtual ~DividerComponentListener() = default;
    virtual void dividerDragStarted() = 0;
    virtual void dividerMoved(juce::Rectangle<int> targetBoundsAtPress) = 0;
};

class DividerComponent : public juce::Component {
public:
    static constexpr int kWidth = 6;

    DividerComponent(juce::Component &target, DividerComponentListener &listener);

    bool grip = false;

    void paint(juce::Graphics &g) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    juce::Rectangle<int> atPress_;
    juce::Component &target_;
    DividerComponentListener &listener_;
};

class DrawerComponent : public juce::Component, private juce::ComponentListener {
public:
    // The drawer's width without a controller that names one.
    static constexpr int kDefaultWidth = 250;

    // Reads the width from the view's drawer controller. The layout hook
    // runs after every resize (the frame lays itself out again).
    DrawerComponent(t_object *view, std::function<void()> layoutHook);
    ~DrawerComponent() override;

    void setHeader(std::unique_ptr<juce::Component> header);
    juce::Component *header() const { return header_.get(); }
    void setContent(juce::Component *content); // not owned
    juce::Component *content() const { return content_.getComponent(); }
    // The buttons of the header's tab row: the one named by the text turns
    // on, the others off (all off without a name); no button is clicked.
    void selectTabButton(t_symbol *name);
    // Stores the current width as the remembered one and in the controller.
    void rememberWidth();
    int rememberedWidth() const { return width_; }

    void resized() override;

private:
    void componentBeingDeleted(juce::Component &c) override;

    t_object *controller_ = nullptr;
    std::unique_ptr<juce::Component> header_;
    juce::Component::SafePointer<juce::Component> content_;
    std::function<void()> layoutHook_;
    int width_ = kDefaultWidth;
};

} // namespace tessel::patcherview
