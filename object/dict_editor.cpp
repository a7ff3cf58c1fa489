// The dictionary editor of the dict objects: the contents as JSON text in a
// text editor window, read back when the window closes with changes; text
// that is not JSON asks whether to fix it or to discard the changes.
#include <string>

#include "kernel/posting.h"
#include "object/dict_object.h"
#include "object/json_services.h"
#include "object/liveness.h"
#include "object/object_services.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

using tessel::kernel::objectError;

namespace tessel::object {

namespace {

std::string jsonText(t_dictionary *d) {
    std::string out;
    t_object *w = newJsonWriter();
    if (!w) return out;
    jsonWriteDictionary(w, d);
    t_handle h = nullptr;
    if (jsonWriterOutput(w, &h) == KERNEL_ERR_NONE && h && *h) out = *h;
    freeobject(w);
    return out;
}

} // namespace

void dictEdit(t_dict_object *x) {
    std::string text = jsonText(x->dictionary);
    if (x->editor && isLiveObject(x->editor)) {
        object_attr_setlong(x->editor, gensym("visible"), 1);
        return;
    }
    makeTextEditorClass();
    x->editor = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jed"), &x->ob));
    if (!x->editor) return;
    object_attr_setsym(x->editor, gensym("title"), gensym("Dictionary Editor"));
    object_attr_setlong(x->editor, gensym("scratch"), 1);
    object_method(x->editor, gensym("settext"), text.c_str(), gensym("utf-8"));
}

void dictEditorClose(t_dict_object *x, t_object *closing) {
    t_object *editor = x->editor;
    // None: the dict is freeing it, or it closed before.
    if (!editor) return;
    x->editor = nullptr;
    object_notify(x, gensym("editor_closed"), x->name);
    dictNotify(x, x->dictionary);
    // An editor that tells us it closes is freeing itself already.
    if (editor && editor != closing && isLiveObject(editor)) freeobject(editor);
}

} // namespace tessel::object

using namespace tessel::object;

// The editor asks whether it may close: 3 close, 4 stay open.
void dict_okclose(t_dict_object *x, void *, int16_t *code) {
    if (!x->editor || !code) return;
    char *text = nullptr;
    object_method(x->editor, gensym("gettext"), &text);
    if (!text) return;
    // The editor's text is a copy of our own to free.
    const std::string contents = text;
    sysmem_freeptr(text);
    if (contents.empty()) return;
    t_dictionary *parsed = nullptr;
    char errors[kJsonErrorTextSize];
    errors[0] = 0;
    if (dictobj_dictionaryfromstring(&parsed, contents.c_str(), 1, errors) != KERNEL_ERR_NONE || !parsed) {
        auto ask = objectServices().askUser;
        int16_t choice =
            ask ? ask("Cannot Parse JSON: Please Fix The Errors", errors, "Fix", "Discard", nullptr, 1) : 0;
        // Only "Discard" loses the edits; an alert closed without a choice
        // keeps the window open.
        if (choice == 2) {
            *code = 3;
            objectError(&x->ob, "unable to parse dictionary from the editor window");
        } else {
            *code = 4;
        }
        return;
    }
    dictionary_clone_to_existing(parsed, x->dictionary);
    freeobject(reinterpret_cast<t_object *>(parsed));
    *code = 3;
}
