// The small dialogs' window and their modal run.
#include "uikit/native_dialog_window.h"

#include "kernel/main_thread.h"
#include "uikit/component_window.h"

namespace tessel::uikit {

// Wraps a caller's component in a natively framed dialog window that lives on the stack for one
// modal run.
NativeDialogWindow::NativeDialogWindow() : juce::DialogWindow({}, juce::Colours::white, false, true) {
    setTitleBarButtonsRequired(juce::DocumentWindow::closeButton, false);
}

int jdialog_runmodal(juce::Component *content) {
    TESSEL_ASSERT_MAIN_THREAD();
    // The refusal gives the same 0 as a closed dialog.
    if (!content || !ComponentWindow::displayAvailable()) return 0;
    NativeDialogWindow window;
    window.setUsingNativeTitleBar(true);
    // The true sizes the window to the content, which must therefore have its size already; the
    // centring below uses the result.
    window.setContentNonOwned(content, true);
    window.centreWithSize(window.getWidth(), window.getHeight());
    window.setResizable(false, false);
    window.setVisible(true);
    const int result = window.runModalLoop();
    window.clearContentComponent();
    return result;
}

} // namespace tessel::uikit
