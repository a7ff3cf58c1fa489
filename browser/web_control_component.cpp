// The web control's component over its box in one patcher view. The
// engine's own component (a window of its own for WebKitGTK) fills it; the
// movement watcher follows the component and its parents so that the box
// places it again whenever the view scrolls, moves, resizes or changes its
// window.
#include "browser/web_control_component.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

#include "tessel/app/alert.h"
#include "browser/web_control.h"
#include "media/web/page_trust.h"
#include "tessel/runtime/post.h"

namespace tessel::browser {

using media::web::browserEngine;
using media::web::EditCommand;

WebControlComponent::WebControlComponent(t_webcontrol *owner, t_object *view)
    : juce::ComponentMovementWatcher(this), owner_(owner), view_(view) {
    setInterceptsMouseClicks(false, true);
}

WebControlComponent::~WebControlComponent() { browser_.reset(); }

void WebControlComponent::createControl() {
    browser_.reset();
    media::web::ViewOptions options;
    options.onscreen = true;
    options.width = std::max(1, getWidth());
    options.height = std::max(1, getHeight());
    options.trustedFolders = media::web::trustedFolders();
    browser_ = browserEngine().createView(*this, options);
    if (browser_)
        if (juce::Component *c = browser_->component()) {
            if (isVisible()) addAndMakeVisible(c);
            c->setBounds(getLocalBounds());
        }
    if (owner_) webcontrol_place(owner_);
    repaint();
}

void WebControlComponent::navigate(const std::string &address) {
    if (!browser_) createControl();
    address_ = address;
    if (browser_) browser_->load(address);
    repaint();
}

void WebControlComponent::reload() {
    if (browser_) browser_->reload();
}

void WebControlComponent::find(const std::string &text, bool forward) {
    if (!browser_) return;
    const bool followUp = !text.empty() && text == lastFind_;
    lastFind_ = text;
    browser_->find(text, forward, followUp);
}

void WebControlComponent::edit(EditCommand command) {
    if (browser_) browser_->edit(command);
}

// The engine gives no state of its editing commands: with a view each one
// is passed on (the page ignores what it cannot do), without one none is.
bool WebControlComponent::commandEnabled(EditCommand) const { return browser_ != nullptr; }

void WebControlComponent::paint(juce::Graphics &g) {
    if (browser_ && browser_->component()) return;
    g.fillAll(juce::Colour(0xffdddddd));
    g.setColour(juce::Colour(0xff555555));
    g.setFont(12.0f);
    const juce::String message =
        browser_ ? juce::String("Web page (drawn by no window of its own)")
                 : juce::String("No web browser engine here: the page cannot be shown");
    auto area = getLocalBounds().reduced(6);
    g.drawFittedText(message, area.removeFromTop(std::min(area.getHeight(), 40)), juce::Justification::centred, 2);
    if (!address_.empty())
        g.drawFittedText(juce::String::fromUTF8(address_.c_str()), area, juce::Justification::centredTop, 2);
}

void WebControlComponent::resized() {
    if (!browser_) return;
    if (juce::Component *c = browser_->component()) c->setBounds(getLocalBounds());
    browser_->resize(getWidth(), getHeight());
}

// The engine's window is a window of its own, which follows neither the
// visibility nor the moves of the components it lies in: it is taken out
// while this component is hidden, and told when an enclosing component
// moves.
void WebControlComponent::visibilityChanged() {
    juce::Component *c = browser_ ? browser_->component() : nullptr;
    if (!c) return;
    if (!isVisible()) {
        if (c->getParentComponent() == this) removeChildComponent(c);
        return;
    }
    if (c->getParentComponent() != this) {
        addAndMakeVisible(c);
        c->setBounds(getLocalBounds());
    }
    followEngineWindow();
}

void WebControlComponent::followEngineWindow() {
    juce::Component *c = browser_ ? browser_->component() : nullptr;
    if (!c) return;
    std::function<void(juce::Component *)> walk = [&](juce::Component *at) {
        if (auto *plug = dynamic_cast<juce::XEmbedComponent *>(at)) plug->updateEmbeddedBounds();
        for (juce::Component *child : at->getChildren()) walk(child);
    };
    walk(c);
}

void WebControlComponent::componentMovedOrResized(bool, bool) {
    followEngineWindow();
    if (owner_) webcontrol_place(owner_);
}
void WebControlComponent::componentPeerChanged() {
    if (owner_) webcontrol_place(owner_);
}
void WebControlComponent::componentVisibilityChanged() {}

void WebControlComponent::titleChanged(const std::string &title) {
    if (owner_) webcontrol_titlechanged(owner_, title);
}

void WebControlComponent::addressChanged(const std::string &url) {
    address_ = url;
    if (owner_) webcontrol_documentcomplete(owner_, url);
}

// A page's new window opens in this view, through the same catch as any
// other address.
void WebControlComponent::popupRequested(const std::string &url) {
    if (owner_ && webcontrol_catchaddress(owner_, url)) return;
    navigate(url);
}

void WebControlComponent::schemeRequested(const std::string &pageUrl, const std::string &url) {
    if (!owner_) return;
    if (!media::web::pageIsTrusted(pageUrl)) {
        cpost("web control: request %s of the untrusted page %s refused\n", url.c_str(), pageUrl.c_str());
        return;
    }
    webcontrol_catchaddress(owner_, url);
}

// The control's pages have no `tessel` object: calls on one reach nothing.
void WebControlComponent::pageMessage(const std::string &, const std::string &, const juce::var &) {}

void WebControlComponent::scriptDialog(bool confirm, const std::string &text, std::function<void(bool)> answer) {
    if (!confirm) {
        ouchstring("%s", text.substr(0, 255).c_str());
        answer(true);
        return;
    }
    answer(advise_dialog(text.c_str(), "", "OK", "Cancel", nullptr, 0) == 1);
}

} // namespace tessel::browser
