// The component window: a native-titled document window with a close box,
// listed on the desktop while it lives.
#include "app/component_window.h"
#include "kernel/toolkit_text.h"

#include <cstdlib>

namespace tessel::app {

ComponentWindow::ComponentWindow(const std::string &title, std::unique_ptr<juce::Component> content,
                                 juce::Rectangle<int> bounds, std::function<void()> onClose)
    : juce::DocumentWindow(tessel::kernel::toolkitText(title.c_str()), juce::Colours::white,
                           juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton),
      onClose_(std::move(onClose)) {
    setUsingNativeTitleBar(true);
    setResizable(true, false);
    setContentOwned(content.release(), false);
    setBounds(bounds);
    setVisible(true);
}

ComponentWindow::~ComponentWindow() { clearContentComponent(); }

void ComponentWindow::closeButtonPressed() {
    // The owner deletes the window, this function object with it: the call
    // runs from a copy, and nothing of the window is touched after.
    if (auto onClose = onClose_) onClose();
}

bool ComponentWindow::displayAvailable() {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display || !juce::MessageManager::getInstanceWithoutCreating()) return false;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

} // namespace tessel::app
