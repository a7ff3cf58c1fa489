// The text editor object in its thin form: a text with a title, a scratch
// flag (the text is not a file), a visible flag and a dirty flag for
// changes made by the user, and the closing protocol with its owner. The
// window itself belongs to the data-view layer and is not drawn here.
#include "dataview/text_editor.h"

#include <cstring>
#include <mutex>
#include <string>

#include "object/liveness.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

struct TextEditor {
    t_object ob;
    t_object *owner;
    t_symbol *title;
    t_atom_long scratch;
    t_atom_long visible;
    t_atom_long dirty;
    t_object *wind;
    char *text; // kernel block, NUL-terminated
};

t_class *editorClass = nullptr;

void *editorNew(t_object *owner) {
    auto *x = static_cast<TextEditor *>(object_alloc(editorClass));
    if (!x) return nullptr;
    x->owner = owner;
    x->title = gensym("Untitled");
    x->scratch = 0;
    x->visible = 1;
    x->dirty = 0;
    x->wind = nullptr;
    x->text = sysmem_newptrclear(1);
    return x;
}

void editorFree(TextEditor *x) {
    if (x->text) sysmem_freeptr(x->text);
    x->text = nullptr;
}

void editorSetText(TextEditor *x, const char *text, t_symbol *) {
    size_t n = text ? std::strlen(text) : 0;
    char *block = sysmem_newptr(n + 1);
    if (!block) return;
    if (n) std::memcpy(block, text, n);
    block[n] = 0;
    if (x->text) sysmem_freeptr(x->text);
    x->text = block;
    x->dirty = 0;
}

// Appends text at the end (the editor keeps no insertion point of its own).
void editorInsertText(TextEditor *x, const char *text, t_symbol *) {
    if (!text || !*text) return;
    size_t had = x->text ? std::strlen(x->text) : 0, n = std::strlen(text);
    char *block = sysmem_newptr(had + n + 1);
    if (!block) return;
    if (had) std::memcpy(block, x->text, had);
    std::memcpy(block + had, text, n + 1);
    if (x->text) sysmem_freeptr(x->text);
    x->text = block;
    x->dirty = 1;
}

// The editor's own text, valid until it changes.
void editorGetText(TextEditor *x, char **text) {
    if (text) *text = x->text;
}

void editorClose(TextEditor *x) {
    t_object *owner = x->owner;
    bool live = owner && tessel::object::isLiveObject(owner);
    if (x->dirty && live) {
        int16_t code = 3;
        object_method(owner, gensym("okclose"), nullptr, &code);
        if (code == 4) return;
    }
    x->visible = 0;
    x->dirty = 0;
    if (live) object_method(owner, gensym("edclose"));
}

} // namespace

namespace tessel::dataview {

void textEditorClassInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        t_class *c = class_new("jed", reinterpret_cast<method>(editorNew), reinterpret_cast<method>(editorFree),
                               int32_t(sizeof(TextEditor)), nullptr, ATOMTYPE_OBJ, 0);
        class_addmethod(c, reinterpret_cast<method>(editorSetText), "settext", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(editorGetText), "gettext", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(editorInsertText), "inserttext", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(editorClose), "wclose", 0);
        t_symbol *sym = gensym("symbol"), *lng = gensym("long"), *obj = gensym("object");
        class_addattr(c, attr_offset_new("title", sym, 0, nullptr, nullptr, int32_t(offsetof(TextEditor, title))));
        class_addattr(c, attr_offset_new("scratch", lng, 0, nullptr, nullptr, int32_t(offsetof(TextEditor, scratch))));
        class_addattr(c, attr_offset_new("visible", lng, 0, nullptr, nullptr, int32_t(offsetof(TextEditor, visible))));
        class_addattr(c, attr_offset_new("dirty", lng, 0, nullptr, nullptr, int32_t(offsetof(TextEditor, dirty))));
        class_addattr(c, attr_offset_new("wind", obj, 0, nullptr, nullptr, int32_t(offsetof(TextEditor, wind))));
        class_register(gensym("nobox"), c);
        editorClass = c;
    });
}

} // namespace tessel::dataview
