// The window of the small modal dialogs: no title text, a white background,
// the system's own title bar with only a close button, which hides the
// window and so ends its modal loop with 0; Escape does not close it.
// Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

class NativeDialogWindow : public juce::DialogWindow {
public:
    NativeDialogWindow();
    void closeButtonPressed() override { setVisible(false); }
};

// Shows the content (not owned; sized to fit, centred, not resizable) in a
// dialog window, runs its modal loop and returns the loop's result; the
// content is detached again before the window goes.
int jdialog_runmodal(juce::Component *content);

} // namespace tessel::uikit
