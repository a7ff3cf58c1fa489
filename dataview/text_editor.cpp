// The text editor object ("jed" in "nobox"): one text document shown in a
// window of its own, with a find bar and a status line around its code
// editor. Any object may own one: the owner may answer its questions
// (syntax, types, rectangles, error status), take over its commands, save
// the text itself ("edsave") and hears the text when it closes
// ("edclose"). Files, the open dialog and message lists are opened in
// text_editor_files.cpp.
#include "dataview/text_editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "dataview/text_editor_internal.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/event_context.h"
#include "tessel/object/obex.h"
#include "tessel/runtime/charset.h"
#include "tessel/files/path.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"
#include "uikit/font_panel.h"

namespace tessel::dataview {

// Puts one JUCE code editor behind an object class: message handlers, attribute accessors and
// commands all reach it through the object's editor pointer. jed_new builds the frame with its
// editor, then the window; jed_free offers the text to the owner before taking them down. Commands
// run through jed_commanddispatch, which asks a live owner first and falls back on the function in
// the command table. A change of syntax rebuilds the editor component, and the text and the
// recorded errors are put back from the object. The default font is shared, and applying the font
// of one editor rewrites it.
void codeboxClassInit();

namespace {

// Set by textEditorClassInit, which jed_new calls before it allocates from this class.
t_class *editorClass = nullptr;

// The defaults every new text editor starts with; each editor's font
// becomes them when it is applied.
struct FontDefaults {
    // Stays null until fontDefaults is first called, so the symbol is made on first use and not
    // during static initialisation.
    t_symbol *name = nullptr;
    double size = 12.0;
};
FontDefaults &fontDefaults() {
    static FontDefaults d;
    if (!d.name) d.name = gensym("Lucida Grande");
    return d;
}

// The first character goes into the highest byte, so the value is 0x54455854.
constexpr t_fourcc kTextType = ('T' << 24) | ('E' << 16) | ('X' << 8) | 'T';
constexpr t_atom_long kHiddenFlag = 1;
// The clipboard class's data kinds a paste takes.
constexpr t_atom_long kPastableText = 1, kPastablePatcher = 4;
// Where char is signed this reads back as -1, elsewhere as 255, so tests of the field should ask
// only whether it is zero.
constexpr char kVisible = char(255);
// The line "selectline" selects up to, as the editor's lines rarely run longer.
constexpr int kSelectLineEnd = 1000;

// Handlers return a pointer-sized value, so a status is packed into a pointer. Going through
// intptr_t keeps the sign, and a caller that converts it back reads -1 as -1.
void *answer(t_atom_long v) { return reinterpret_cast<void *>(intptr_t(v)); }

// The owner is held as a plain pointer and may be gone before the editor, so its liveness is
// tested before its methods are looked up. False also covers an editor without an owner.
bool ownerAnswers(TextEditorObject *x, const char *selector) {
    return x->owner && object::isLiveObject(x->owner) && object_getmethod(x->owner, gensym(selector));
}

// Null while there is no editor, as in the middle of a rebuild, so callers test the result before
// using it.
JedCodeEditorComponent *codeEditorOf(TextEditorObject *x) { return x->editor ? &x->editor->codeEditor() : nullptr; }

// With orChild, focus on a component inside the code editor counts too; without it, the code
// editor itself must have the focus.
bool editorHasFocus(TextEditorObject *x, bool orChild) {
    JedCodeEditorComponent *e = codeEditorOf(x);
    return e && (orChild ? e->hasKeyboardFocus(true) : e->hasKeyboardFocus(false));
}

bool hasSelection(TextEditorObject *x) {
    JedCodeEditorComponent *e = codeEditorOf(x);
    return e && !e->getHighlightedRegion().isEmpty();
}

// ---- attribute accessors ----

t_max_err answerAtoms(t_atom_long *ac, t_atom **av, t_atom_long count) {
    // The getters write through *av only after this has answered without error, so null out
    // pointers stop here.
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    char alloc = 0;
    return atom_alloc_array(count, ac, av, &alloc);
}

// Answers a fresh choice and not the stored field, so the result can be ahead of the syntax the
// editor was built for until jed_checksyntax brings the two together.
t_max_err getSyntax(TextEditorObject *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (answerAtoms(ac, av, 1) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    atom_setsym(*av, jed_choosesyntax(x));
    return KERNEL_ERR_NONE;
}

t_max_err getWind(TextEditorObject *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (answerAtoms(ac, av, 1) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    atom_setobj(*av, x->window);
    return KERNEL_ERR_NONE;
}

t_max_err getFilepath(TextEditorObject *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (answerAtoms(ac, av, 1) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    t_symbol *result = x->filename ? x->filename : gensym("");
    // Only a negative path id is joined with the name into a full path; with zero or above the
    // bare filename is the answer. A new editor has path 0 and an empty name, so it answers the
    // empty symbol.
    if (x->path < 0) {
        char full[MAX_PATH_CHARS] = "";
        result = path_topathname(x->path, x->filename ? x->filename->s_name : "", full) == 0 ? gensym(full)
                                                                                              : gensym("");
    }
    atom_setsym(*av, result);
    return KERNEL_ERR_NONE;
}

void runVis(TextEditorObject *x);
void runInvis(TextEditorObject *x);

// The value given is not stored: any nonzero number goes through runVis, which writes kVisible.
// Showing an editor that is already visible still sends "vis" again and may take the focus, while
// hiding a hidden one does nothing.
t_max_err setVisible(TextEditorObject *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    if (atom_getlong(av) != 0) runVis(x);
    else if (x->visible) runInvis(x);
    return KERNEL_ERR_NONE;
}

// The rectangles: the owner's first where it answers, then the window's.
using RectCall = t_atom_long (*)(t_object *, t_object *, double *);

bool ownerRect(TextEditorObject *x, const char *selector, double *r) {
    if (!ownerAnswers(x, selector)) return false;
    // An owner of this class is passed over for "getrect" alone, so readRect goes on to the
    // window's rectangle.
    if (std::strcmp(selector, "getrect") == 0 && object_classname(x->owner) == gensym("wft.gl.slab")) return false;
    // The method is called directly through its typed signature, with the editor as second
    // argument. A zero answer means that the owner declined, and the caller uses its own fallback.
    return reinterpret_cast<RectCall>(object_getmethod(x->owner, gensym(selector)))(x->owner, &x->ob, r) != 0;
}

// The stored rectangle is the last resort, for when neither the owner nor a window answers.
// Whatever a declining owner left in r is overwritten, since both fallbacks fill all four values.
void readRect(TextEditorObject *x, double *r) {
    if (ownerRect(x, "getrect", r)) return;
    t_rect wr{};
    if (x->window && object_method(x->window, gensym("getrect"), &wr) != nullptr) {
        r[0] = wr.x, r[1] = wr.y, r[2] = wr.width, r[3] = wr.height;
        return;
    }
    for (int i = 0; i < 4; ++i) r[i] = x->rect[i];
}

// The owner gets a copy, which it may change, while the stored rectangle keeps the values asked
// for. When the window takes the rectangle the stored one is left alone, because readRect then
// asks the window first.
void writeRect(TextEditorObject *x, const double *values) {
    double r[4] = {values[0], values[1], values[2], values[3]};
    if (ownerRect(x, "setrect", r) || !x->window) {
        for (int i = 0; i < 4; ++i) x->rect[i] = values[i];
        return;
    }
    t_rect wr{r[0], r[1], r[2], r[3]};
    object_method(x->window, gensym("setrect"), &wr);
}

t_max_err answerRect(const double *r, t_atom_long *ac, t_atom **av) {
    if (answerAtoms(ac, av, 4) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    for (int i = 0; i < 4; ++i) atom_setfloat(*av + i, r[i]);
    return KERNEL_ERR_NONE;
}

// Fewer than four atoms are refused before r is touched; further atoms are ignored.
bool takeRect(t_atom_long ac, t_atom *av, double *r) {
    if (ac < 4 || !av) return false;
    for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(av + i);
    return true;
}

t_max_err getRect(TextEditorObject *x, t_object *, t_atom_long *ac, t_atom **av) {
    double r[4];
    readRect(x, r);
    return answerRect(r, ac, av);
}

t_max_err setRect(TextEditorObject *x, t_object *, t_atom_long ac, t_atom *av) {
    double r[4];
    if (!takeRect(ac, av, r)) return KERNEL_ERR_GENERIC;
    writeRect(x, r);
    return KERNEL_ERR_NONE;
}

t_max_err getWindowRect(TextEditorObject *x, t_object *, t_atom_long *ac, t_atom **av) {
    double r[4];
    // The fallback is the whole of readRect, so an owner that answers only "getrect" still decides
    // the window rectangle.
    if (!ownerRect(x, "getwindowrect", r)) readRect(x, r);
    return answerRect(r, ac, av);
}

t_max_err setWindowRect(TextEditorObject *x, t_object *, t_atom_long ac, t_atom *av) {
    double r[4];
    if (!takeRect(ac, av, r)) return KERNEL_ERR_GENERIC;
    if (ownerRect(x, "setwindowrect", r)) return KERNEL_ERR_NONE;
    if (x->window) {
        t_rect wr{r[0], r[1], r[2], r[3]};
        object_method(x->window, gensym("setrect"), &wr);
    }
    return KERNEL_ERR_NONE;
}

// ---- messages ----

void runVis(TextEditorObject *x) {
    // The window comes up first: the code editor can take the keyboard focus only once it is
    // showing on screen.
    if (x->window) object_method(x->window, gensym("vis"));
    x->visible = kVisible;
    if (JedCodeEditorComponent *e = codeEditorOf(x); e && e->isShowing()) e->grabKeyboardFocus();
}

void runInvis(TextEditorObject *x) {
    // Makes a repeated hide harmless, so jed_free can call this whatever state the editor is in.
    if (!x->visible) return;
    if (x->window) object_method(x->window, gensym("invis"));
    x->visible = 0;
}

void *filenameMethod(TextEditorObject *x, const char *name, t_pathid path) {
    return answer(jed_filename(x, name, path));
}

void *gettypelistMethod(TextEditorObject *x, int16_t *count, t_fourcc **types) {
    if (!count || !types) return answer(-1);
    // The owner's list and status are passed on untouched. Otherwise a list of one type is
    // allocated, and since no pointer to it is kept here, releasing it falls to the caller.
    if (ownerAnswers(x, "gettypelist")) return object_method(x->owner, gensym("gettypelist"), count, types);
    *types = static_cast<t_fourcc *>(static_cast<void *>(sysmem_newptr(sizeof(t_fourcc))));
    if (!*types) return answer(-1);
    **types = kTextType;
    *count = 1;
    return answer(0);
}

void *getdefextMethod(TextEditorObject *x, char *ext) {
    if (!ext) return answer(-1);
    if (ownerAnswers(x, "getdefext")) return object_method(x->owner, gensym("getdefext"), ext);
    // Writes five bytes with the terminator, so the caller's buffer must have room for them.
    std::strcpy(ext, ".txt");
    return answer(0);
}

void *getdeftypeMethod(TextEditorObject *x, t_fourcc *type) {
    if (!type) return answer(-1);
    if (ownerAnswers(x, "getdeftype")) return object_method(x->owner, gensym("getdeftype"), type);
    *type = kTextType;
    return answer(0);
}

void *getwindMethod(TextEditorObject *x, t_object **out) {
    if (out) *out = x->window;
    return x->window;
}

// The frame is converted to juce::Component before its type is lost in the void pointer, so the
// receiver must read it back as exactly that type.
void *getcomponentMethod(TextEditorObject *x, void **out) {
    if (!out) return answer(-1);
    *out = static_cast<juce::Component *>(x->frame);
    return answer(0);
}

void *visMethod(TextEditorObject *x) {
    runVis(x);
    return answer(0);
}

void *invisMethod(TextEditorObject *x) {
    runInvis(x);
    return answer(0);
}

void *normalizeMethod(TextEditorObject *x) {
    if (!x->editor) return answer(-1);
    x->editor->normaliseLineEndings();
    return answer(0);
}

void *settextMethod(TextEditorObject *x, const char *text, t_symbol *charset) {
    return answer(jed_settext(x, text, charset));
}

void *gettextMethod(TextEditorObject *x, char **text) {
    if (!text || !x->editor) return answer(-1);
    // The text goes out as UTF-8, so its size counts bytes and not characters.
    const std::string s = x->editor->getText().toStdString();
    *text = sysmem_newptrclear(uint64_t(s.size() + 1));
    if (!*text) return answer(-1);
    // Only the text is copied; the terminator is the cleared byte after it. For "abc" 4 bytes are
    // allocated and 3 copied. The caller ends up with the only pointer to the block.
    std::memcpy(*text, s.data(), s.size());
    return answer(0);
}

void *getpathMethod(TextEditorObject *x, t_pathid *path) {
    if (!path) return answer(-1);
    *path = x->path;
    return answer(0);
}

void *inserttextMethod(TextEditorObject *x, const char *text, t_symbol *charset) {
    if (!text || !x->editor) return answer(-1);
    juce::String s;
    // Symbols are unique, so comparing pointers is enough. UTF-8 needs no conversion; any other
    // charset is converted first, with a null one read as "macroman", and a failed conversion
    // inserts nothing.
    if (charset == gensym("utf-8")) {
        s = juce::String::fromUTF8(text);
    } else {
        char *converted = nullptr;
        int32_t n = 0;
        if (charset_convert(charset ? charset : gensym("macroman"), text, int32_t(std::strlen(text)), gensym("utf-8"),
                            &converted, &n) != KERNEL_ERR_NONE ||
            !converted)
            return answer(-1);
        s = juce::String::fromUTF8(converted);
        // The string has made its own copy of the characters, so the converted buffer can go at
        // once.
        sysmem_freeptr(converted);
    }
    x->editor->codeEditor().insertTextAtCaret(s);
    return answer(0);
}

void *okcloseMethod(TextEditorObject *x, t_symbol *prompt, int16_t *result) {
    if (!result) return answer(-1);
    *result = x->scratch ? 3 : 0;
    // The result already holds the default, 3 for a scratch text and 0 otherwise, so an owner that
    // leaves it alone accepts that default. What the owner's method returns is ignored.
    if (ownerAnswers(x, "okclose")) object_method(x->owner, gensym("okclose"), prompt, result);
    return answer(0);
}

// Frees the object itself, so x must not be used after this message. "wclose" differs in that it
// only asks the window to close.
void *closeMethod(TextEditorObject *x) {
    object_free(x);
    return answer(0);
}

void *wcloseMethod(TextEditorObject *x) {
    if (x->window) object_method(x->window, gensym("close"));
    return answer(0);
}

// The path id travels as a pointer-sized argument and is narrowed back here; going through
// intptr_t keeps a negative id negative.
void *savetoMethod(TextEditorObject *x, t_symbol *name, void *path) {
    return answer(jed_saveto(x, name, t_pathid(reinterpret_cast<intptr_t>(path))));
}

// Copies the font attributes into the fields jed_applyfont reads, so a change of the attributes
// shows in the editor only after this message. Applying the font also makes it the default for
// later editors.
void *fontinfochangedMethod(TextEditorObject *x) {
    x->fontname = object_attr_getsym(x, gensym("fontname"));
    x->fontsize = object_attr_getfloat(x, gensym("fontsize"));
    // Keeps the two low bits, bold and italic: a face of 5 becomes 5 & 3 = 1, plain bold.
    x->fontstyle = char(object_attr_getlong(x, gensym("fontface")) & 3);
    jed_applyfont(x);
    return answer(0);
}

void *errorstatuschangedMethod(TextEditorObject *x) {
    if (x->frame && x->frame->statusLine()) x->frame->statusLine()->repaint();
    return answer(0);
}

// Without an owner that answers, *text is left as it was and the status is still 0, so the caller
// should set *text beforehand.
void *geterrorstatusMethod(TextEditorObject *x, const char **text) {
    if (!text) return answer(-1);
    if (ownerAnswers(x, "geterrorstatus")) object_method(x->owner, gensym("geterrorstatus"), text);
    return answer(0);
}

// Selects from a to the larger of a and b - a.
void *scrollMethod(TextEditorObject *x, t_atom_long a, t_atom_long b) {
    JedCodeEditorComponent *e = codeEditorOf(x);
    if (!e) return answer(-1);
    juce::CodeDocument &doc = e->getDocument();
    e->selectRegion(juce::CodeDocument::Position(doc, int(a)), juce::CodeDocument::Position(doc, int(std::max(a, b - a))));
    return answer(0);
}

void *selectlineMethod(TextEditorObject *x, t_atom_long n) {
    JedCodeEditorComponent *e = codeEditorOf(x);
    if (!e) return answer(-1);
    // Lines are counted from 1 in the message and from 0 in the document: 5 becomes 4, and both 0
    // and 1 mean the first line.
    const int line = n != 0 ? int(n - 1) : 0;
    juce::CodeDocument &doc = e->getDocument();
    const juce::CodeDocument::Position start(doc, line, 0);
    // The line number is read back from the position because JUCE pulls a line past the end back
    // to the last one. The line break is trimmed so that the selection stays within the line.
    const int length = doc.getLine(start.getLineNumber()).trimCharactersAtEnd("\r\n").length();
    e->moveCaretTo(start, false);
    // Moving the caret with the selecting flag extends the selection from the start set just
    // before. An 80-character line is selected to 80, one of 1500 characters to 1000.
    e->moveCaretTo(juce::CodeDocument::Position(doc, start.getLineNumber(), std::min(length, kSelectLineEnd)), true);
    e->scrollToKeepCaretOnScreen();
    return answer(0);
}

void *seterrorMethod(TextEditorObject *x, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av || atom_gettype(av) != ATOMTYPE_OBJ || !atom_getobj(av)) return answer(0);
    // The editor keeps its own clone, since the list holds the error long after the message has
    // ended and the sender's dictionary may be gone by then.
    t_dictionary *copy = dictionary_clone(static_cast<t_dictionary *>(atom_getobj(av)));
    if (!copy) return answer(0);
    if (x->editor) x->editor->annotations().addAnnotationFromDictionary(copy);
    // The annotation lives in the editor component and goes with it; this list is what
    // jed_rebuildeditor uses to put the annotations back.
    linklist_append(x->errors, copy);
    return answer(0);
}

// Both places have to be emptied: if the list kept its entries, the next rebuild would bring the
// annotations back.
void *clearerrorsMethod(TextEditorObject *x) {
    if (x->editor) x->editor->annotations().removeAllAnnotations();
    linklist_clear(x->errors);
    return answer(0);
}

// ---- commands ----

using CommandFn = void *(*)(TextEditorObject *, t_symbol *, void *, void *, void *);
using EnablerFn = t_atom_long (*)(TextEditorObject *, t_symbol *);

void *cutCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    if (JedCodeEditorComponent *e = codeEditorOf(x)) e->cutToClipboard();
    return nullptr;
}
void *copyCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    if (JedCodeEditorComponent *e = codeEditorOf(x)) e->copyToClipboard();
    return nullptr;
}
void *pasteCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    if (JedCodeEditorComponent *e = codeEditorOf(x)) e->pasteFromClipboard();
    return nullptr;
}
void *clrCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    // Inserting an empty string replaces the selection with nothing, which deletes it.
    if (JedCodeEditorComponent *e = codeEditorOf(x); e && !e->isReadOnly()) e->insertTextAtCaret({});
    return nullptr;
}
void *selectallCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    if (JedCodeEditorComponent *e = codeEditorOf(x)) e->selectAll();
    return nullptr;
}
void *windsaveCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    // Saving is left to the window, and the answer is -1 when there is none. "save" in the command
    // table comes here too.
    return x->window ? object_method(x->window, gensym("save")) : answer(-1);
}
void *windsaveasCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    return x->window ? object_method(x->window, gensym("saveas")) : answer(-1);
}
void *undoCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    if (JedCodeEditorComponent *e = codeEditorOf(x)) {
        // The undo history belongs to the document, so the view is told separately to bring the
        // caret back into sight.
        e->getDocument().undo();
        e->scrollToKeepCaretOnScreen();
    }
    return nullptr;
}
void *redoCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    if (JedCodeEditorComponent *e = codeEditorOf(x)) {
        e->getDocument().redo();
        e->scrollToKeepCaretOnScreen();
    }
    return nullptr;
}
void *findCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    if (!x->frame || !x->frame->findBar()) return nullptr;
    // The bar is shown first because a hidden component cannot take the focus. Its text is then
    // selected, so typing replaces the previous search.
    x->frame->showFindBar(true);
    x->frame->findBar()->textField().selectAll();
    x->frame->findBar()->focusText();
    return nullptr;
}

// Finds the find bar's text, ignoring letter case, after the caret (or
// before it), starting over from the other end when it is not there.
void find(TextEditorObject *x, bool forward) {
    JedCodeEditorComponent *e = codeEditorOf(x);
    if (!e || !x->frame || !x->frame->findBar()) return;
    const juce::String needle = x->frame->findBar()->getText();
    if (needle.isEmpty()) return;
    const juce::String text = x->editor->getText();
    const int c = e->getCaretPos().getPosition();
    int at = -1;
    if (forward) {
        // Selecting a match leaves the caret at its end, so the next search starts behind it. In
        // "ab ab" with the caret at 0, searching "ab" finds 0, then 3, and then nothing after 5,
        // so it starts over at 0.
        at = text.indexOfIgnoreCase(c, needle);
        if (at < 0) at = text.indexOfIgnoreCase(needle);
    } else {
        // Leaves out the character before the caret, so a match that ends at the caret is not
        // found again. In "ab ab" with the caret at 5 the search covers "ab a" and finds 0. With
        // the caret at 0 or 1 it goes straight to the wrapped search.
        at = c > 1 ? text.substring(0, c - 1).lastIndexOfIgnoreCase(needle) : -1;
        if (at < 0) at = text.lastIndexOfIgnoreCase(needle);
    }
    if (at < 0) return;
    juce::CodeDocument &doc = e->getDocument();
    e->selectRegion(juce::CodeDocument::Position(doc, at), juce::CodeDocument::Position(doc, at + needle.length()));
    e->grabKeyboardFocus();
}

void *findnextCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    find(x, true);
    return nullptr;
}
void *findprevCommand(TextEditorObject *x, t_symbol *, void *, void *, void *) {
    find(x, false);
    return nullptr;
}

t_atom_long selectionEnabled(TextEditorObject *x, t_symbol *) { return editorHasFocus(x, true) && hasSelection(x); }
// The clipboard's kinds of data as its class tells them: plain text, or
// patcher text (which a paste expands), can be pasted.
t_atom_long pasteEnabled(TextEditorObject *x, t_symbol *) {
    if (!editorHasFocus(x, false)) return 0;
    t_symbol *nobox = gensym("nobox"), *name = gensym("clipboard");
    // The class is looked up first so that object_new is not asked for one that does not exist.
    if (!class_findbyname(nobox, name)) return 0;
    auto *clipboard = static_cast<t_object *>(object_new(nobox, name));
    if (!clipboard) return 0;
    // The clipboard object is made only to ask for this bit mask and is freed before the answer is
    // worked out.
    const auto types = t_atom_long(reinterpret_cast<intptr_t>(object_method(clipboard, gensym("datatypes"))));
    object_free(clipboard);
    // One pastable kind is enough: a mask of 6 gives 6 & 5 = 4 and enables the paste, while a mask
    // of 2 gives 0.
    return (types & (kPastableText | kPastablePatcher)) != 0 ? 1 : 0;
}
t_atom_long focusEnabled(TextEditorObject *x, t_symbol *) { return editorHasFocus(x, false); }
t_atom_long alwaysEnabled(TextEditorObject *, t_symbol *) { return 1; }
t_atom_long undoEnabled(TextEditorObject *x, t_symbol *) {
    JedCodeEditorComponent *e = codeEditorOf(x);
    return e && editorHasFocus(x, false) && e->getDocument().getUndoManager().canUndo();
}
t_atom_long redoEnabled(TextEditorObject *x, t_symbol *) {
    JedCodeEditorComponent *e = codeEditorOf(x);
    return e && editorHasFocus(x, false) && e->getDocument().getUndoManager().canRedo();
}

// One entry serves twice: addMessages registers the command from it, and commandNamed finds the
// function and the enabler to run. A name added to the table is therefore both announced and
// handled.
struct CommandEntry {
    const char *name;
    CommandFn command;
    EnablerFn enabler;
};
// The menus' "save" and "saveas" reach the window's save as the Part's
// "windsave" and "windsaveas" do.
const CommandEntry kCommands[] = {
    {"cut", cutCommand, selectionEnabled},         {"copy", copyCommand, selectionEnabled},
    {"paste", pasteCommand, pasteEnabled},         {"clr", clrCommand, selectionEnabled},
    {"selectall", selectallCommand, focusEnabled}, {"windsave", windsaveCommand, alwaysEnabled},
    {"windsaveas", windsaveasCommand, alwaysEnabled}, {"save", windsaveCommand, alwaysEnabled},
    {"saveas", windsaveasCommand, alwaysEnabled},  {"undo", undoCommand, undoEnabled},
    {"redo", redoCommand, redoEnabled},            {"find", findCommand, alwaysEnabled},
    {"findnext", findnextCommand, alwaysEnabled},  {"findprev", findprevCommand, alwaysEnabled},
};

// Null for a name outside the table, which both callers accept: the dispatcher then runs nothing
// of its own, and the update answers 0.
const CommandEntry *commandNamed(t_symbol *s) {
    for (const CommandEntry &c : kCommands)
        if (s == gensym(c.name)) return &c;
    return nullptr;
}

// The owner's answer to a command it took: a long, a float truncated or a
// symbol read as a number.
t_atom_long ownerResult(const t_atom &r) {
    switch (atom_gettype(&r)) {
    case ATOMTYPE_LONG: return atom_getlong(&r);
    // Truncation decides whether the command counts as taken: 0.5 becomes 0, and the editor's own
    // command still runs.
    case ATOMTYPE_FLOAT: return t_atom_long(atom_getfloat(&r));
    case ATOMTYPE_SYM: {
        long long v = 0;
        // Reads a leading number, so "12abc" counts as 12. Text without one is reported and counts
        // as 0, which leaves the command to the editor.
        if (std::sscanf(atom_getsym(&r)->s_name, "%lld", &v) != 1) {
            error("%s: bad number", atom_getsym(&r)->s_name);
            return 0;
        }
        return t_atom_long(v);
    }
    default: return 0;
    }
}

// Every command: the owner may take it over; otherwise the editor's own
// runs. An owner in a patcher works in that patcher's event context.
t_max_err jed_commanddispatch(TextEditorObject *x, t_symbol *s, t_atom_long ac, t_atom *av, t_atom *rv) {
    // May be null: the owner is still offered a command that the table does not have.
    const CommandEntry *entry = commandNamed(s);
    t_eventcontext *ec = nullptr, *previous = nullptr;
    if (x->owner && object::isLiveObject(x->owner)) {
        t_object *patcher = nullptr;
        object_obex_lookup(x->owner, gensym("#P"), &patcher);
        if (patcher) {
            t_object *top = static_cast<t_object *>(object_method(patcher, gensym("gettoppatcher")));
            ec = eventcontext_new(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_COMMAND, 0, top ? top : patcher);
            // The context that was current is kept, to be put back once the command has run.
            if (ec) previous = eventcontext_set(ec);
        }
    }
    t_atom_long taken = 0;
    // The owner gets the command with its original arguments, and only a nonzero answer stops the
    // editor's own function. A call that fails leaves taken at 0, so the command is not lost.
    if (ownerAnswers(x, s->s_name)) {
        t_atom r;
        atom_setlong(&r, 0);
        if (object_method_typed(x->owner, s, ac, av, &r) == KERNEL_ERR_NONE) taken = ownerResult(r);
    }
    void *result = nullptr;
    if (!taken && entry) result = entry->command(x, s, nullptr, nullptr, nullptr);
    if (ec) {
        // The previous context goes back before this one is freed, so the current context does not
        // point at freed memory.
        eventcontext_set(previous);
        eventcontext_free(ec);
    }
    // Carries the editor's own result, such as the -1 of a save without a window. It is 0 when the
    // owner took the command.
    if (rv) atom_setlong(rv, t_atom_long(reinterpret_cast<intptr_t>(result)));
    return KERNEL_ERR_NONE;
}

// The owner's answer counts only if it sets its flag. *handled is written in that case alone, so
// the caller should clear it first; otherwise the table's enabler decides, and a null or unknown
// command is disabled.
void *updatecommandMethod(TextEditorObject *x, t_symbol *command, int32_t *handled) {
    if (ownerAnswers(x, "updatecommand")) {
        int32_t took = 0;
        void *r = object_method(x->owner, gensym("updatecommand"), command, &took);
        if (took) {
            if (handled) *handled = 1;
            return r;
        }
    }
    const CommandEntry *entry = command ? commandNamed(command) : nullptr;
    return answer(entry && entry->enabler ? entry->enabler(x, command) : 0);
}

// Find-bar messages.
void *findnextclicked(TextEditorObject *x) {
    // Goes through the dispatcher and not straight to find, so an owner that takes over "findnext"
    // also gets the bar's button and its return key.
    jed_commanddispatch(x, gensym("findnext"), 0, nullptr, nullptr);
    return nullptr;
}
void *findprevclicked(TextEditorObject *x) {
    jed_commanddispatch(x, gensym("findprev"), 0, nullptr, nullptr);
    return nullptr;
}
void *finddoneclicked(TextEditorObject *x) {
    if (x->frame) x->frame->showFindBar(false);
    return nullptr;
}
// Stands behind the find bar's messages that have no effect in this editor, so that the class
// still answers them.
void *findNothing(TextEditorObject *) { return nullptr; }

// ---- preferences ----

// The name itself when the toolkit has a typeface of that name, else its
// default monospaced typeface's.
t_symbol *usableTypeface(t_symbol *name) {
    if (name && juce::Font::findAllTypefaceNames().contains(juce::String::fromUTF8(name->s_name))) return name;
    return gensym(juce::Font::getDefaultMonospacedFontName().toRawUTF8());
}

t_max_err getFontnamePref(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    if (answerAtoms(ac, av, 1) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    atom_setsym(*av, fontDefaults().name);
    return KERNEL_ERR_NONE;
}

t_max_err setFontnamePref(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    // The name stays empty unless a symbol or a "string" object supplies one, and an empty name
    // leaves the default as it was.
    t_symbol *name = gensym("");
    if (ac > 0 && av && atom_gettype(av) == ATOMTYPE_SYM) name = atom_getsym(av);
    else if (ac > 0 && av && atom_gettype(av) == ATOMTYPE_OBJ && atom_getobj(av) &&
             object_classname(atom_getobj(av)) == gensym("string"))
        if (auto *text = static_cast<const char *>(object_method(atom_getobj(av), gensym("getptr")))) name = gensym(text);
    // Kept as the user gave it, so the preference file keeps a typeface
    // another machine has; an editor shows a missing one in the monospaced
    // typeface when it applies its font.
    if (name->s_name[0]) fontDefaults().name = name;
    return KERNEL_ERR_NONE;
}

t_max_err getFontsizePref(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    if (answerAtoms(ac, av, 1) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    atom_setfloat(*av, fontDefaults().size);
    return KERNEL_ERR_NONE;
}

t_max_err setFontsizePref(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    fontDefaults().size = float(atom_getfloat(av));
    return KERNEL_ERR_NONE;
}

// ---- construction and freeing ----

void *newFromMessage(t_object *owner) { return jed_new(owner, 0); }

void jed_free(TextEditorObject *x) {
    // The window is hidden before anything is taken down. The text is offered next, while the
    // frame, the editor and the window still exist, since it is read from the editor and the owner
    // is handed the object.
    runInvis(x);
    if (x->owner && object::isLiveObject(x->owner) && object_getmethod(x->owner, gensym("edclose"))) {
        t_atom_long length = 0;
        const std::string text = x->editor ? x->editor->getText().toStdString() : std::string();
        t_handle h = sysmem_newhandle(uint64_t(text.size() + 1));
        if (h) {
            std::memcpy(*h, text.c_str(), text.size() + 1);
            // The length leaves out the terminator that the handle does hold: "abc" is passed as 4
            // bytes with a length of 3.
            length = t_atom_long(text.size());
            object_method(x->owner, gensym("edclose"), h, reinterpret_cast<void *>(intptr_t(length)), x);
            // The handle lives only for the call, so an owner that wants the text must copy it
            // inside "edclose".
            sysmem_freehandle(h);
        } else {
            error("jed_free: error allocating memory");
        }
    }
    if (x->window) object_free(x->window);
    x->window = nullptr;
    delete x->frame;
    x->frame = nullptr;
    // The editor belongs to the frame and went with it, so the pointer is only cleared.
    x->editor = nullptr;
    if (x->uniquename) object_unregister(x);
    if (x->errors) object_free(x->errors);
    x->errors = nullptr;
}

t_object *attr(const char *name, const char *type, size_t offset, method get = nullptr, method set = nullptr,
               int32_t flags = 0) {
    return attr_offset_new(name, gensym(type), flags, get, set, int32_t(offset));
}

void addAttributes(t_class *c) {
    using X = TextEditorObject;
    class_addattr(c, attr("dirty", "char", offsetof(X, dirty)));
    // The setter makes the attribute act: writing it shows or hides the window and does not just
    // change the field.
    class_addattr(c, attr("visible", "char", offsetof(X, visible), nullptr, M(setVisible)));
    class_addattr(c, attr("filename", "symbol", offsetof(X, filename)));
    class_addattr(c, attr("syntax", "symbol", offsetof(X, syntax), M(getSyntax)));
    class_addattr(c, attr("title", "symbol", offsetof(X, title)));
    class_addattr(c, attr("listwindow", "char", offsetof(X, visible)));
    // Computed by its getter and given no setter; the flags refuse writes both from code and from
    // the user. "filepath" below is made the same way.
    class_addattr(c, attribute_new("wind", gensym("object"), ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET, M(getWind), nullptr));
    class_addattr(c, attr("scratch", "char", offsetof(X, scratch)));
    class_addattr(c, attribute_new("filepath", gensym("symbol"), ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET,
                                   M(getFilepath), nullptr));
    class_addattr(c, attribute_new("rect", gensym("float64"), 0, M(getRect), M(setRect)));
    class_addattr(c, attribute_new("windowrect", gensym("float64"), 0, M(getWindowRect), M(setWindowRect)));
    class_addattr(c, attr("fontname", "symbol", offsetof(X, fontname)));
    class_addattr(c, attr("fontsize", "float64", offsetof(X, fontsize)));
    // This field is separate from fontstyle, which jed_applyfont reads; fontinfochangedMethod
    // carries the value over.
    class_addattr(c, attr("fontface", "long", offsetof(X, fontface)));
    class_addattr(c, attr_offset_array_new("fontcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(X, fontcolor))));
    class_addattr(c, attr("fontpanel_isfixedwidth", "char", offsetof(X, fixedwidth)));
    uikit::fontpanel_class_addattributes(c);
}

void addMessages(t_class *c) {
    struct Entry {
        method fn;
        const char *name;
    };
    const Entry direct[] = {
        {M(filenameMethod), "filename"},
        {M(gettypelistMethod), "gettypelist"},
        {M(getdefextMethod), "getdefext"},
        {M(getdeftypeMethod), "getdeftype"},
        {M(getwindMethod), "getwind"},
        {M(getcomponentMethod), "getcomponent"},
        {M(visMethod), "vis"},
        {M(invisMethod), "invis"},
        {M(normalizeMethod), "normalize"},
        {M(settextMethod), "settext"},
        {M(gettextMethod), "gettext"},
        {M(getpathMethod), "getpath"},
        {M(inserttextMethod), "inserttext"},
        {M(okcloseMethod), "okclose"},
        {M(closeMethod), "close"},
        {M(wcloseMethod), "wclose"},
        {M(savetoMethod), "saveto"},
        {M(updatecommandMethod), "updatecommand"},
        {M(fontinfochangedMethod), "fontinfochanged"},
        {M(errorstatuschangedMethod), "errorstatuschanged"},
        {M(geterrorstatusMethod), "geterrorstatus"},
        {M(scrollMethod), "scroll"},
        {M(selectlineMethod), "selectline"},
        {M(clearerrorsMethod), "clearerrors"},
        {M(findnextclicked), "findnextclicked"},
        {M(findnextclicked), "findreturnkeypressed"},
        {M(findprevclicked), "findprevclicked"},
        {M(finddoneclicked), "finddoneclicked"},
        {M(findNothing), "findselectallclicked"},
        {M(findNothing), "findtextchanged"},
        {M(findNothing), "findresults1clicked"},
        {M(findNothing), "findresults2clicked"},
    };
    // These handlers take raw C arguments such as pointers to results, so they are registered as
    // not callable with atoms. "seterror" does take an atom list and is therefore added on its own
    // below.
    for (const Entry &e : direct) class_addmethod(c, e.fn, e.name, ATOMTYPE_CANT, 0);
    class_addmethod(c, M(seterrorMethod), "seterror", ATOMTYPE_GIMME, 0);
    // The dispatcher is registered with each command, which is how the owner gets to hear of it
    // before the function in the table runs.
    for (const CommandEntry &e : kCommands) class_addcommand(c, M(e.command), M(e.enabler), M(jed_commanddispatch), e.name);
    // What other layers reach by the class: the file loader's text files
    // and the application's "Open as Text...".
    class_addmethod(c, M(jed_openfile), "openfile", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(jed_opendialog), "opendialog", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(jed_openbinbuf), "openbinbuf", ATOMTYPE_CANT, 0);
}

} // namespace

t_symbol *syntaxForFilename(const char *filename) {
    if (!filename) return gensym("");
    // The last dot decides: "a.test.js" gives ".js". The comparison is exact, so ".JS" is not
    // recognised and gives the empty symbol, as does a name without a dot.
    const char *dot = std::strrchr(filename, '.');
    if (!dot) return gensym("");
    const std::string extension(dot, std::min<size_t>(std::strlen(dot), 255));
    static const char *const table[][2] = {
        {".cp", ".cpp"}, {".cpp", ".cpp"}, {".js", ".js"}, {".lua", ".lua"}, {".kytexpr", ".kytexpr"}};
    for (const auto &entry : table)
        if (extension == entry[0]) return gensym(entry[1]);
    return gensym("");
}

t_symbol *jed_choosesyntax(TextEditorObject *x) {
    if (x->owner && ownerAnswers(x, "getsyntax")) {
        t_symbol *out = nullptr;
        // The owner may answer through the out pointer or by its return value, and the out pointer
        // wins. If both are null the filename's extension decides, so an owner with an opinion
        // overrides the extension.
        auto *r = static_cast<t_symbol *>(object_method(x->owner, gensym("getsyntax"), &out, x));
        if (out) return out;
        if (r) return r;
    }
    if (x->filename && *x->filename->s_name) return syntaxForFilename(x->filename->s_name);
    return gensym("");
}

// Only the name, path and title change here; the syntax that the new name calls for is taken up by
// jed_checksyntax.
t_atom_long jed_filename(TextEditorObject *x, const char *name, t_pathid path) {
    if (!x || !name) return -1;
    x->filename = gensym(name);
    x->path = path;
    object_attr_setsym(&x->ob, gensym("title"), x->filename);
    return 0;
}

void jed_checksyntax(TextEditorObject *x) {
    t_symbol *now = jed_choosesyntax(x);
    if (now == x->syntax) return;
    // Stored before the rebuild, so a check made while rebuilding finds no difference and does not
    // start another one.
    x->syntax = now;
    jed_rebuildeditor(x);
}

void jed_applyfont(TextEditorObject *x) {
    if (x->editor) {
        // The style is a pair of bits: 1 is bold, 2 italic and 3 both; 0 is plain.
        const int style = (x->fontstyle == 1 || x->fontstyle == 3 ? juce::Font::bold : 0) |
                          (x->fontstyle == 2 || x->fontstyle == 3 ? juce::Font::italic : 0);
        // A typeface this system lacks is shown in its monospaced one.
        juce::Font font(juce::String::fromUTF8(usableTypeface(x->fontname)->s_name), float(x->fontsize), style);
        x->editor->codeEditor().setEditorFont(font);
    }
    // The name asked for becomes the default, not the typeface shown in its place, so a
    // substitution made on this system does not spread to the preference. This happens even when
    // there is no editor to show the font.
    if (x->fontname) fontDefaults().name = x->fontname;
    fontDefaults().size = x->fontsize;
}

void jed_rebuildeditor(TextEditorObject *x) {
    if (!x->frame) return;
    // The text and the find bar's state are read first, because deleteChildren destroys the
    // components that hold them.
    const juce::String text = x->editor ? x->editor->getText() : juce::String();
    const bool findShown = x->frame->findBar() && x->frame->findBar()->isVisible();
    x->frame->deleteChildren();
    // Cleared at once, so nothing called during the build can reach the deleted editor through
    // codeEditorOf.
    x->editor = nullptr;
    x->frame->buildChildren();
    x->editor = x->frame->editor();
    if (findShown) x->frame->showFindBar(true);
    jed_applyfont(x);
    x->editor->setText(text, true);
    // Starts from an empty set and replays the recorded errors in list order, so none shows twice.
    x->editor->annotations().removeAllAnnotations();
    for (t_atom_long i = 0, n = linklist_getsize(x->errors); i < n; ++i)
        x->editor->annotations().addAnnotationFromDictionary(static_cast<t_dictionary *>(linklist_getindex(x->errors, i)));
}

TextEditorObject *jed_new(t_object *owner, t_atom_long flags) {
    textEditorClassInit();
    auto *x = static_cast<TextEditorObject *>(object_alloc(editorClass));
    if (!x) return nullptr;
    x->uniquename = symbol_unique();
    object_register(gensym("nobox"), x->uniquename, x);
    x->fixedwidth = 1;
    x->owner = owner;
    x->window = nullptr;
    x->filename = gensym("");
    x->title = gensym("");
    x->syntax = gensym("");
    // The owner may be asked here and is handed the object, so the name, title and syntax already
    // hold valid symbols. The frame and the window do not exist yet at this point.
    x->syntax = jed_choosesyntax(x);
    x->frame = new JedFrameComponent(&x->ob);
    x->editor = x->frame->editor();
    x->path = 0;
    x->rect[0] = x->rect[1] = 0;
    // With the zeros above, this size is what readRect answers until a window or the owner
    // supplies a rectangle.
    x->rect[2] = 640;
    x->rect[3] = 480;
    x->dirty = x->visible = x->scratch = 0;
    x->errors = linklist_new();
    x->fontname = fontDefaults().name;
    x->fontsize = fontDefaults().size;
    x->fontstyle = 0;
    x->fontface = 0;
    uikit::fontpanel_setclientfont(&x->ob, x->fontname, x->fontsize, 0);
    t_atom self;
    atom_setobj(&self, x);
    // Made last and given the object itself, so the frame, the fonts and the error list are in
    // place for anything the window asks of it.
    x->window = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &self));
    jed_applyfont(x);
    // The hidden flag only skips the showing: the window exists either way, and "vis" can bring it
    // up later.
    if (!(flags & kHiddenFlag)) runVis(x);
    return x;
}

void textEditorClassInit() {
    static std::once_flag once;
    // Runs once however many editors are made, even when first calls come from several threads.
    // The class gets its attributes and messages before it is registered, so a lookup by name
    // finds it complete.
    std::call_once(once, [] {
        t_class *c = class_new("jed", M(newFromMessage), M(jed_free), int32_t(sizeof(TextEditorObject)), nullptr,
                               ATOMTYPE_OBJ, 0);
        addAttributes(c);
        addMessages(c);
        class_register(gensym("nobox"), c);
        editorClass = c;
        // The preference accessors work on the shared defaults and not on an editor, so they can
        // be read and set while none is open.
        preferences_define("jed_fontname", "symbol", "Text Editor Font", "font", "Font", 0, M(getFontnamePref),
                           M(setFontnamePref), 0);
        preferences_define("jed_fontsize", "float64", "Text Editor Font Size", "", "Font", 0, M(getFontsizePref),
                           M(setFontsizePref), 0);
        codeboxClassInit();
    });
}

} // namespace tessel::dataview
