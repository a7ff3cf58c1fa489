// A top-level window that holds one component: the window service of the
// runtime's own small windows (the application's preference editors and
// about box, the later subsystems' lists and editors, which reach it as
// uikit::ComponentWindow) until the patcher view shows them as patchers. The window owns its component, can be
// closed by its close box, and tells its owner so; the owner then deletes it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace tessel::app {

class ComponentWindow : public juce::DocumentWindow {
public:
    // Shows the window with the component filling its content area at the
    // given screen rectangle; onClose runs when the user closes it.
    ComponentWindow(const std::string &title, std::unique_ptr<juce::Component> content, juce::Rectangle<int> bounds,
                    std::function<void()> onClose);
    ~ComponentWindow() override;

    void closeButtonPressed() override;
    juce::Component *content() const { return getContentComponent(); }

    // Whether a display is there to show windows on.
    static bool displayAvailable();

private:
    std::function<void()> onClose_;
};

} // namespace tessel::app
