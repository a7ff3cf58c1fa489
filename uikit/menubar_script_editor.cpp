// The menubar object's script editor: found through the first view of the
// box's patcher and the box's component on that view's canvas, run
// modally, its text handed back in a kernel block.
#include "kernel/toolkit_text.h"
#include "uikit/menubar_script_editor.h"

#include <cstring>
#include <memory>

#include "kernel/main_thread.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "uikit/component_window.h"
#include "uikit/modal_editor_window.h"

namespace tessel::uikit {

int menubar_editscript(t_object *box, const char *text, char **edited) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (!view || !ComponentWindow::displayAvailable()) return -1;
    void *canvas = nullptr, *component = nullptr;
    object_method(view, gensym("patchercomponent"), &canvas);
    if (!canvas) return -1;
    object_method(view, gensym("boxcomponent"), box, &component);
    if (!component) return -1;
    auto window = std::make_unique<ModalEditorWindow>(static_cast<juce::Component *>(component),
                                                      tessel::kernel::toolkitText(text ? text : ""), "menubar script",
                                                      false);
    window->setVisible(true);
    if (window->runModalLoop() == 0) return -1;
    const std::string result = window->getText().toStdString();
    char *block = sysmem_newptr(result.size() + 1);
    if (!block) return -1;
    std::memcpy(block, result.c_str(), result.size() + 1);
    if (edited) *edited = block;
    else sysmem_freeptr(block);
    return 0;
}

} // namespace tessel::uikit
