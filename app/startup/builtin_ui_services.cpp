// The built-in objects' interface services, filled with the shared
// components' popup bubble and modal editor.
#include "app/startup/layer_services.h"

#include "builtins/objects/ui_services.h"
#include "tessel/kernel/memory.h"
#include "tessel/uikit/popup.h"
#include "uikit/menubar_script_editor.h"

namespace tessel::app {

namespace {

void *makePopup() { return popup_new(); }

void showPopup(void *popup, t_object *view, t_object *box, const char *text) {
    // The service passes the view before the box, while popup_show takes the box first. Both are
    // t_object pointers, so the compiler would not notice if they were swapped.
    popup_show(static_cast<t_popup *>(popup), box, view, text);
}

void releasePopup(void *popup) { popup_free(static_cast<t_popup *>(popup)); }

int editScript(t_object *box, const std::string &text, std::string *edited) {
    char *block = nullptr;
    if (uikit::menubar_editscript(box, text.c_str(), &block) != 0) return -1;
    // On success the block belongs to this function: its text is copied out, then it is freed even
    // when the caller passed no string. On failure the result is -1 and `edited` keeps its old
    // text.
    if (edited) edited->assign(block);
    sysmem_freeptr(block);
    return 0;
}

} // namespace

void installBuiltinUiServices() {
    builtins::BuiltinUiServices &services = builtins::builtinUiServices();
    services.makePopup = makePopup;
    services.showPopup = showPopup;
    services.releasePopup = releasePopup;
    services.editMenubarScript = editScript;
}

} // namespace tessel::app
