// "New From Clipboard". Boxes on the clipboard become a new, unlocked and
// unsaved patcher window named like the other untitled windows: they are
// pasted through its editing controller as one undoable step, and their
// load-bangs run once the window shows, as for a patcher opened from a
// file. Any other text opens in a new text window of its own running name.
#include "editing/clipboard_newfrom.h"

#include <cstdint>
#include <cstdio>

#include "editing/controller_edits.h"
#include "editing/patcher_controller.h"
#include "files/load_services.h"
#include "object/object_services.h"
#include "patcher/patcher_internal.h"
#include "tessel/editing/clipboard.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::editing {

namespace {

// The flags of a paste that makes a window's first boxes.
constexpr t_atom_long kNewFromPasteFlags = 0x53;

int32_t untitledTextWindows = 0;

void clearLoadbangs() {
    if (auto clear = files::loadbangQueue().clear) clear();
}

t_object *newPatcherFromBoxes() {
    auto *p = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jpatcher")));
    if (!p) return nullptr;
    if (t_object *controller = jpatcher_get_controller(p)) {
        jpatchercontroller_begintransaction_tr(controller, "New From Clipboard");
        t_atom flags;
        atom_setlong(&flags, kNewFromPasteFlags);
        jpatchercontroller_paste(controller, gensym("paste"), 1, &flags);
        jpatchercontroller_endtransaction(controller);
    }
    char name[64];
    std::snprintf(name, sizeof name, "Untitled%d", int(patcher::takeUntitledNumber()));
    object_attr_setsym(p, gensym("name"), gensym(name));
    object_method(p, gensym("vis"));
    // Its views do the locking: the window opens for editing.
    if (t_object *view = jpatcher_get_firstview(p)) object_method(view, gensym("setlocked"), reinterpret_cast<void *>(intptr_t(0)));
    if (auto send = files::loadbangQueue().sendToPatcher) send(p);
    clearLoadbangs();
    object_attr_setlong(p, gensym("dirty"), 1);
    return p;
}

t_object *newTextWindow() {
    object::makeTextEditorClass();
    if (!class_findbyname(gensym("nobox"), gensym("jed"))) return nullptr;
    auto *editor = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jed"), nullptr));
    if (!editor) return nullptr;
    char title[64];
    std::snprintf(title, sizeof title, "%s%d", "Untitled", int(++untitledTextWindows));
    object_attr_setsym(editor, gensym("title"), gensym(title));
    t_atom_long length = 0;
    clipboard_getpatcherdata(&length, nullptr);
    if (t_handle text = sysmem_newhandle(uint64_t(length) + 2)) {
        if (clipboard_getpatcherdata(&length, text) == KERNEL_ERR_NONE)
            object_method(editor, gensym("inserttext"), *text, gensym("utf-8"));
        sysmem_freehandle(text);
    }
    return editor;
}

} // namespace

t_object *clipboard_newfrom(t_object *clipboard) {
    clearLoadbangs();
    const auto types = t_atom_long(reinterpret_cast<intptr_t>(object_method(clipboard, gensym("datatypes"))));
    if (types & (CLIPBOARD_DATATYPE_OLDPATCHER | CLIPBOARD_DATATYPE_PATCHER)) return newPatcherFromBoxes();
    if (types & CLIPBOARD_DATATYPE_TEXT) return newTextWindow();
    return nullptr;
}

} // namespace tessel::editing
