// The component a patcher view shows for a "webcontrol" box: it holds one
// browser view of the engine (made on the first navigation), keeps it over
// the box, and reports the page's events to the box. Where the engine makes
// no view (the none road) it shows a message in the page's place, and its
// find and edit commands are disabled.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "media/web/browser_engine.h"
#include "tessel/kernel/types.h"

namespace tessel::browser {

struct t_webcontrol;

class WebControlComponent : public juce::Component,
                            public juce::ComponentMovementWatcher,
                            public media::web::BrowserViewEvents {
public:
    WebControlComponent(t_webcontrol *owner, t_object *view);
    ~WebControlComponent() override;

    t_object *view() const { return view_; }
    // The view the box is attached to for its lock changes; null for none.
    t_object *attachedView() const { return attached_; }
    void setAttachedView(t_object *v) { attached_ = v; }
    // The box is going: nothing more reaches it.
    void detachOwner() { owner_ = nullptr; }

    // Makes the engine's view again (dropping one held before).
    void createControl();
    void navigate(const std::string &address);
    const std::string &address() const { return address_; }
    void reload();
    // Finds the text after (forward) or before the current match; a text
    // other than the last one starts a new search.
    void find(const std::string &text, bool forward);
    void edit(media::web::EditCommand command);
    // Whether the engine can take the command: false without a view.
    bool commandEnabled(media::web::EditCommand command) const;
    bool hasControl() const { return browser_ != nullptr; }

    void paint(juce::Graphics &g) override;
    void resized() override;
    void visibilityChanged() override;

    // juce::ComponentMovementWatcher
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;

    // media::web::BrowserViewEvents
    void titleChanged(const std::string &title) override;
    void addressChanged(const std::string &url) override;
    void popupRequested(const std::string &url) override;
    void schemeRequested(const std::string &pageUrl, const std::string &url) override;
    void pageMessage(const std::string &pageUrl, const std::string &name, const juce::var &args) override;
    void scriptDialog(bool confirm, const std::string &text, std::function<void(bool)> answer) override;

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    void followEngineWindow();

    t_webcontrol *owner_;
    t_object *view_;
    t_object *attached_ = nullptr;
    std::string address_;
    std::string lastFind_;
    std::unique_ptr<media::web::BrowserView> browser_;
};

} // namespace tessel::browser
