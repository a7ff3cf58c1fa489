// The drawer and its divider.
#include "kernel/toolkit_text.h"
#include "patcherview/drawer_component.h"

#include <algorithm>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace tessel::patcherview {

// Sizes and fills a side drawer. A drag on the divider changes only the target's width, measured
// from the bounds kept at the press, and the release hands those bounds to the listener. Each size
// change of the drawer ends in resized(), which puts the owned header above the content it does
// not own and then runs the layout hook. A dragged width is not remembered until rememberWidth()
// is called.
DividerComponent::DividerComponent(juce::Component &target, DividerComponentListener &listener)
    : target_(target), listener_(listener) {
    setSize(kWidth, 0);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

void DividerComponent::paint(juce::Graphics &g) {
    const juce::Colour grey(202, 202, 202);
    const float w = float(getWidth()), h = float(getHeight());
    g.setGradientFill(juce::ColourGradient(grey, 0.0f, 0.0f, grey.brighter(0.3f), w - 1.0f, 0.0f, false));
    g.fillAll();
    if (!grip) return;
    // At the default 6 pixel width the radius is 0.4 * 6 = 2.4, so the dot leaves a thin margin at
    // each side.
    const float r = 0.4f * std::min(w, h);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, w / 2 + 0.1f * r, h / 2 + r, juce::Colours::black,
                                           w / 2, h / 2 - 4 * r, true));
    g.fillEllipse(w / 2 - r, h / 2 - r, 2 * r, 2 * r);
}

void DividerComponent::mouseEnter(const juce::MouseEvent &) {
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void DividerComponent::mouseDown(const juce::MouseEvent &) {
    // The listener is told before the bounds are read, so a size it changes here is already part
    // of the drag's starting point.
    listener_.dividerDragStarted();
    atPress_ = target_.getBounds();
}

void DividerComponent::mouseDrag(const juce::MouseEvent &e) {
    // The divider itself must still fit: an 800 pixel parent allows 794. Without a parent the
    // target can shrink but not outgrow its pressed width.
    const int most = getParentComponent() ? getParentComponent()->getWidth() - getWidth() : atPress_.getWidth();
    // Dragging left gives a negative distance and widens: 250 - (-40) = 290. The inner max keeps
    // the upper bound from falling below 0, which std::clamp does not permit.
    const int width = std::clamp(atPress_.getWidth() - e.getDistanceFromDragStartX(), 0, std::max(0, most));
    target_.setSize(width, target_.getHeight());
}

void DividerComponent::mouseUp(const juce::MouseEvent &) { listener_.dividerMoved(atPress_); }

DrawerComponent::DrawerComponent(t_object *view, std::function<void()> layoutHook)
    : layoutHook_(std::move(layoutHook)) {
    controller_ = view ? static_cast<t_object *>(object_attr_getobj(view, gensym("drawercontroller"))) : nullptr;
    if (controller_) {
        const t_atom_long w = object_attr_getlong(controller_, gensym("drawerwidth"));
        if (w > 0) width_ = int(w);
    }
    // The new size calls resized(), so the layout hook already runs during construction, with
    // neither header nor content set.
    setSize(width_, getHeight());
}

DrawerComponent::~DrawerComponent() {
    if (content_) content_->removeComponentListener(this);
}

void DrawerComponent::setHeader(std::unique_ptr<juce::Component> header) {
    if (header_) removeChildComponent(header_.get());
    header_ = std::move(header);
    if (header_) addAndMakeVisible(*header_);
    resized();
}

void DrawerComponent::setContent(juce::Component *content) {
    // Setting the same content again must not register the listener twice or lay out anew.
    if (content == content_.getComponent()) return;
    if (content_) {
        content_->removeComponentListener(this);
        removeChildComponent(content_.getComponent());
    }
    content_ = content;
    if (content) {
        content->addComponentListener(this);
        content->setTopLeftPosition(0, 0);
        addAndMakeVisible(content);
    }
    resized();
}

void DrawerComponent::componentBeingDeleted(juce::Component &c) {
    if (&c == content_.getComponent()) content_ = nullptr;
}

namespace {

void selectButtonsIn(juce::Component &row, const juce::String &name) {
    for (juce::Component *child : row.getChildren()) {
        if (auto *button = dynamic_cast<juce::Button *>(child))
            button->setToggleState(name.isNotEmpty() && button->getName() == name, juce::dontSendNotification);
        else
            selectButtonsIn(*child, name);
    }
}

} // namespace

void DrawerComponent::selectTabButton(t_symbol *name) {
    // The name goes through the same text conversion that the tab row uses for its button names;
    // otherwise the comparison could miss.
    if (header_) selectButtonsIn(*header_, name ? tessel::kernel::toolkitText(name->s_name) : juce::String());
}

void DrawerComponent::rememberWidth() {
    width_ = getWidth();
    if (controller_) object_attr_setlong(controller_, gensym("drawerwidth"), width_);
}

void DrawerComponent::resized() {
    int top = 0;
    if (header_) {
        // The header keeps its own height: 24 in a 600 pixel drawer leaves the content 576,
        // starting at 24.
        header_->setBounds(0, 0, getWidth(), header_->getHeight());
        top = header_->getHeight();
    }
    if (content_) content_->setBounds(0, top, getWidth(), std::max(0, getHeight() - top));
    if (layoutHook_) layoutHook_();
}

} // namespace tessel::patcherview
