// The "clipboard" class and the system clipboard's text under it. The text
// is the toolkit's system clipboard when a display is there; a runtime
// without one keeps the clipboard within the process, so copy and paste
// still work among its patchers.
#include "tessel/editing/clipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/component_window.h"
#include "editing/clipboard_newfrom.h"
#include "editing/clipboard_text.h"
#include "kernel/toolkit_text.h"
#include "object/compressed_text.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"

namespace {

// The system clipboard is the toolkit's only where it can reach a display
// (and its message loop runs).
bool toolkitClipboard() {
    // Looks for a message manager without making one, so asking about the clipboard never starts
    // the toolkit in a runtime that has none.
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
           tessel::app::ComponentWindow::displayAvailable();
}

std::string &processClipboard() {
    // Made on first use and never destroyed, so it can still be read while other static objects
    // are being torn down.
    static std::string *text = new std::string;
    return *text;
}

// Each reader of the clipboard goes through here. The choice of store is made anew on every call
// and must match the one in clipboard_settext, or a copy would be written to one place and read
// from the other.
std::string clipboardText() {
    if (toolkitClipboard()) return juce::SystemClipboard::getTextFromClipboard().toStdString();
    return processClipboard();
}

// An answer kept for the text it was given for: the clipboard is read again
// for each question, but the text is looked through only when it changed.
struct CachedAnswer {
    size_t hash = 0;
    // False until the first answer is stored; without it a first text that hashes to 0 would be
    // given the initial answer 0.
    bool valid = false;
    t_atom_long answer = 0;
};

// Only the hash of the text is kept, not the text. The compute function runs on the first call and
// whenever the hash differs from the stored one.
t_atom_long cached(CachedAnswer &cache, const std::string &text, t_atom_long (*compute)(std::string_view)) {
    const size_t hash = std::hash<std::string>{}(text);
    if (!cache.valid || cache.hash != hash) cache = {hash, true, compute(text)};
    return cache.answer;
}

t_atom_long datatypes() {
    static CachedAnswer cache;
    // No image ever comes from the toolkit, so the image bit stays clear.
    return cached(cache, clipboardText(), tessel::editing::clipboardTextTypes);
}

t_atom_long objectcount() {
    // A cache of its own, apart from the one in datatypes: both are keyed by the same text but
    // hold different answers.
    static CachedAnswer cache;
    return cached(cache, clipboardText(), tessel::editing::clipboardTextObjectCount);
}

// Method results travel as pointers, so a number is widened to pointer size first. Callers undo
// this with the reverse cast, as sendLong does in the clipboard edits.
void *answer(t_atom_long value) { return reinterpret_cast<void *>(intptr_t(value)); }

// Holds no clipboard state of its own: the text lives in the system or process store, so a fresh
// object sees what an earlier one wrote.
struct Clipboard {
    t_object ob;
};

void *datatypesMethod(Clipboard *) { return answer(datatypes()); }

// Answers 1 when at least one bit of the mask is present, not the bits themselves: types 2 with
// mask 6 gives 2, answered as 1.
void *hasdatatypeMethod(Clipboard *, t_atom_long mask) { return answer((datatypes() & mask) ? 1 : 0); }

void *objectcountMethod(Clipboard *) { return answer(objectcount()); }

void *clearMethod(Clipboard *) { return answer(0); }

void *getdatasizeMethod(Clipboard *, t_atom_long) { return answer(0); }

// Unpacks the text if it is compressed, parses it as JSON and gives the dictionary to the caller,
// who frees it. On every failure after the first check *out is null.
void *todictionaryMethod(Clipboard *x, t_dictionary **out) {
    if (!out) return answer(KERNEL_ERR_GENERIC);
    *out = nullptr;
    std::string text = clipboardText();
    if (tessel::object::compression_hasbeginmarker(text.c_str(), t_atom_long(text.size()))) {
        t_handle h = sysmem_newhandle(0);
        if (!h) return answer(KERNEL_ERR_GENERIC);
        const t_max_err err = tessel::object::compression_decompresstext(text.c_str(), t_atom_long(text.size()), h);
        // The unpacked text is copied out before the handle is freed, and it is taken up to its
        // first zero byte.
        if (err == KERNEL_ERR_NONE && *h) text = *h;
        sysmem_freehandle(h);
        if (err != KERNEL_ERR_NONE) return answer(err);
    }
    t_jsonreader *reader = jsonreader_new();
    if (!reader) return answer(KERNEL_ERR_GENERIC);
    t_atom result;
    // Gives the atom a defined type, so the checks below hold even if the parser leaves it
    // unwritten.
    atom_setlong(&result, 0);
    const t_max_err err = jsonreader_parse(reader, text.c_str(), t_atom_long(text.size()), &result);
    if (err != KERNEL_ERR_NONE) {
        object_error(&x->ob, "clipboard JSON conversion");
        char why[JSONREADER_ERRORSTRING_SIZE] = "";
        // The reader is asked for the reason of the failure, so it has to stay alive until the
        // message is posted.
        jsonreader_errorstring(reader, text.c_str(), why);
        object_error(&x->ob, "%s", why);
        object_free(reader);
        return answer(err);
    }
    object_free(reader);
    if (atomisdictionary(&result)) {
        *out = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
        return answer(KERNEL_ERR_NONE);
    }
    // Valid JSON need not be a dictionary. Another kind of object is freed here, since the caller
    // gets only an error; a plain number leaves nothing to free.
    if (result.a_type == ATOMTYPE_OBJ && result.a_w.w_obj) object_free(result.a_w.w_obj);
    return answer(KERNEL_ERR_GENERIC);
}

// Writes the dictionary as JSON and puts it on the clipboard, packed first when compress is
// nonzero. Each step runs only if the one before succeeded, and the first error is the answer.
void *fromdictionaryCompressMethod(Clipboard *, t_dictionary *d, t_atom_long compress) {
    if (!d) return answer(KERNEL_ERR_GENERIC);
    t_jsonwriter *writer = jsonwriter_new();
    if (!writer) return answer(KERNEL_ERR_GENERIC);
    t_max_err err = jsonwriter_writedictionary(writer, d);
    t_handle out = nullptr;
    if (err == KERNEL_ERR_NONE) err = jsonwriter_getoutput(writer, &out);
    if (err == KERNEL_ERR_NONE && out && *out) {
        if (compress) {
            t_handle packed = sysmem_newhandle(0);
            err = packed ? tessel::object::compression_compressbytes(*out, t_atom_long(std::strlen(*out)), packed)
                         : t_max_err(KERNEL_ERR_GENERIC);
            // packed is read only while err is clear, which also proves that the handle was made.
            if (err == KERNEL_ERR_NONE) err = clipboard_setpatcherdata(*packed, t_atom_long(std::strlen(*packed)));
            if (packed) sysmem_freehandle(packed);
        } else {
            err = clipboard_setpatcherdata(*out, t_atom_long(std::strlen(*out)));
        }
    }
    object_free(writer);
    return answer(err);
}

void *fromdictionaryMethod(Clipboard *x, t_dictionary *d) { return fromdictionaryCompressMethod(x, d, 0); }

void *frombinbufMethod(Clipboard *, t_binbuf *b) {
    t_handle h = sysmem_newhandle(0);
    if (!b || !h) {
        // The handle may have been made although the binbuf is null, so it is freed on this path
        // too.
        if (h) sysmem_freehandle(h);
        return answer(KERNEL_ERR_GENERIC);
    }
    t_atom_long length = 0;
    t_max_err err = KERNEL_ERR_GENERIC;
    // binbuf_totext answers 0 for success. Otherwise err keeps its initial error and the clipboard
    // keeps its text.
    if (binbuf_totext(b, h, &length) == 0) err = clipboard_settext(*h, length);
    sysmem_freehandle(h);
    return answer(err);
}

// The flag works both ways. Going in, nonzero asks for text without a header to be wrapped as a
// whole patcher; coming out, it is 1 only if the clipboard text held a header itself. Wrapped text
// therefore still answers 0.
void *tobinbufMethod(Clipboard *, t_binbuf *b, int16_t *flag) {
    if (!b) return answer(KERNEL_ERR_GENERIC);
    std::string text = clipboardText();
    const bool whole = text.find("tessel v2;") != std::string::npos;
    if (flag && *flag && !whole) text = "tessel v2;\r#N vpatcher 100 100 700 500;\r" + text + "#P pop;\r";
    if (flag) *flag = whole ? 1 : 0;
    // One byte more than the text for its terminator, which the copy below includes; binbuf_text
    // is given the length without it.
    t_handle h = sysmem_newhandle(text.size() + 1);
    if (!h) return answer(KERNEL_ERR_GENERIC);
    std::memcpy(*h, text.c_str(), text.size() + 1);
    // The older form reads with the older tokenizer.
    const int32_t legacy = readatom_legacy_mode;
    // The mode is shared beyond this call, so the earlier value is put back as soon as the text is
    // read.
    readatom_legacy_mode = 1;
    binbuf_text(b, h, t_atom_long(text.size()));
    readatom_legacy_mode = legacy;
    sysmem_freehandle(h);
    return answer(KERNEL_ERR_NONE);
}

void *getcopytextMethod(Clipboard *, t_handle h) {
    std::string copied;
    if (!h || !tessel::editing::clipboardCopyText(clipboardText(), copied)) return answer(KERNEL_ERR_GENERIC);
    // The caller's handle is resized in place. *h is read only after that, because resizing can
    // move the block.
    if (sysmem_resizehandle(h, copied.size() + 1) != KERNEL_ERR_NONE) return answer(KERNEL_ERR_GENERIC);
    std::memcpy(*h, copied.c_str(), copied.size() + 1);
    return answer(KERNEL_ERR_NONE);
}

void *getdataMethod(Clipboard *, t_handle h, t_atom_long type) {
    if (type == CLIPBOARD_DATATYPE_IMAGE) return answer(clipboard_getimage(h));
    return answer(h && clipboard_getpatcherdata(nullptr, h) == KERNEL_ERR_NONE ? KERNEL_ERR_NONE
                                                                               : KERNEL_ERR_GENERIC);
}

void *setdataMethod(Clipboard *, t_atom_long length, t_atom_long type, const char *data) {
    // Only the image type is refused; for the others the data is stored as text, whatever the type
    // says.
    if (type == CLIPBOARD_DATATYPE_IMAGE) return answer(KERNEL_ERR_GENERIC);
    return answer(clipboard_setpatcherdata(data, length));
}

void *getimageMethod(Clipboard *, t_handle h) { return answer(clipboard_getimage(h)); }

void *newfromMethod(Clipboard *x) { return tessel::editing::clipboard_newfrom(&x->ob); }

t_class *clipboardClass = nullptr;

void *clipboardNew() { return object_alloc(clipboardClass); }

} // namespace

void clipboard_initclass(void) {
    // Further calls leave the registered class as it is.
    if (clipboardClass) return;
    t_class *k = class_new("clipboard", reinterpret_cast<method>(clipboardNew), nullptr, int32_t(sizeof(Clipboard)),
                             nullptr, 0);
    struct Row {
        const char *name;
        method fn;
    };
    const Row rows[] = {
        {"datatypes", reinterpret_cast<method>(datatypesMethod)},
        {"hasdatatype", reinterpret_cast<method>(hasdatatypeMethod)},
        {"objectcount", reinterpret_cast<method>(objectcountMethod)},
        {"clear", reinterpret_cast<method>(clearMethod)},
        {"getdatasize", reinterpret_cast<method>(getdatasizeMethod)},
        {"todictionary", reinterpret_cast<method>(todictionaryMethod)},
        {"fromdictionary", reinterpret_cast<method>(fromdictionaryMethod)},
        {"fromdictionary_compress", reinterpret_cast<method>(fromdictionaryCompressMethod)},
        {"frombinbuf", reinterpret_cast<method>(frombinbufMethod)},
        {"tobinbuf", reinterpret_cast<method>(tobinbufMethod)},
        {"getcopytext", reinterpret_cast<method>(getcopytextMethod)},
        {"getdata", reinterpret_cast<method>(getdataMethod)},
        {"setdata", reinterpret_cast<method>(setdataMethod)},
        {"getimage", reinterpret_cast<method>(getimageMethod)},
        {"newfrom", reinterpret_cast<method>(newfromMethod)},
    };
    for (const Row &r : rows) class_addmethod(k, r.fn, r.name, ATOMTYPE_CANT, 0);
    // newClipboard in the clipboard edits creates its objects by this same pair of names, "nobox"
    // and "clipboard".
    class_register(gensym("nobox"), k);
    clipboardClass = k;
}

t_max_err clipboard_settext(const char *text, t_atom_long length) {
    // The length decides how much is taken, so the text needs no terminator. Null text or a length
    // of zero or less puts an empty text on the clipboard.
    const std::string value = text ? std::string(text, size_t(length > 0 ? length : 0)) : std::string();
    if (toolkitClipboard()) juce::SystemClipboard::copyTextToClipboard(tessel::kernel::toolkitText(value.c_str()));
    else processClipboard() = value;
    return KERNEL_ERR_NONE;
}

t_max_err clipboard_setpatcherdata(const char *data, t_atom_long length) { return clipboard_settext(data, length); }

// The length is reported before the handle is checked, so a caller with a null handle still learns
// it, though the answer is an error. The handle gets two bytes more than the text: five characters
// make a block of seven, of which six are written, terminator included.
t_max_err clipboard_getpatcherdata(t_atom_long *length, t_handle h) {
    const std::string text = clipboardText();
    if (length) *length = t_atom_long(text.size());
    if (!h) return KERNEL_ERR_GENERIC;
    if (sysmem_resizehandle(h, text.size() + 2) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    std::memcpy(*h, text.c_str(), text.size() + 1);
    return KERNEL_ERR_NONE;
}

t_max_err clipboard_getimage(t_handle) { return KERNEL_ERR_GENERIC; }
