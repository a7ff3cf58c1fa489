// The one-line text prompt: the toolkit's alert window with a text field
// named "dialtext" and the buttons Cancel (Escape) and OK (Return), run
// modally. The text handed out is kept here until the next prompt.
#include "kernel/toolkit_text.h"
#include "tessel/uikit/dialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "files/file_dialogs_internal.h"
#include "kernel/main_thread.h"
#include "uikit/component_window.h"
#include "uikit/interface_strings.h"

namespace {

constexpr int kPromptCancel = 0, kPromptOk = 1;
const char *const kFieldName = "dialtext";

std::string &keptText() {
    static std::string text;
    return text;
}

} // namespace

long jdialog_showtext(const char *prompt, const char *deftext, long, char **text) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (tessel::files::dialogSuppression()) return 0;
    if (!tessel::uikit::ComponentWindow::displayAvailable()) {
        if (text) *text = nullptr;
        return 0; // nowhere to ask: as if cancelled
    }
    juce::AlertWindow w(tessel::kernel::toolkitText(prompt ? prompt : ""), {}, juce::MessageBoxIconType::NoIcon,
                        nullptr);
    w.setAlwaysOnTop(true);
    w.setWantsKeyboardFocus(false);
    w.addButton(tessel::uikit::string_fromsymbol_tr("Cancel"), kPromptCancel, juce::KeyPress(juce::KeyPress::escapeKey));
    w.addButton(tessel::uikit::string_fromsymbol_tr("OK"), kPromptOk, juce::KeyPress(juce::KeyPress::returnKey));
    w.addTextEditor(kFieldName, tessel::kernel::toolkitText(deftext ? deftext : ""), {});
    // The keys go to the field: a button holding the focus would take
    // Return for itself, and Cancel, the first, would answer it.
    for (juce::Component *child : w.getChildren())
        if (auto *button = dynamic_cast<juce::Button *>(child)) button->setWantsKeyboardFocus(false);
    const int result = w.runModalLoop();
    if (result == kPromptOk) {
        keptText() = w.getTextEditorContents(kFieldName).toStdString();
        if (text) *text = keptText().data();
    } else if (text) {
        *text = nullptr;
    }
    return result == kPromptOk ? 1 : 0;
}
