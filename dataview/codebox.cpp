// The code box ("codebox"): program code edited inside a patcher, one
// framed code editor per view of the patcher. The code is kept in the box
// dictionary under "code"; the box shows error annotations and marked
// ranges that its driving object sets, and passes "compile" on to its
// compile target. The first view's text is the code.
#include <cstring>
#include <map>
#include <string>

#include "box/class_attr_meta.h"
#include "dataview/codebox_component.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/typed_call_family.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcher/styles.h"

namespace tessel::dataview {

namespace {

// Drawn first in, without a border, growing both ways.
constexpr int32_t kCodeBoxFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH;
// The title bar's and the bottom bar's height at zoom 1.
constexpr int kBarHeight = 16;

// The object layer allocates this as raw memory of sizeof(CodeBox), so no constructor runs: a
// member that needs one, like the map, is held by pointer and made in codeboxNew. The box member
// must stay first, because the object and box calls take the same address as a t_object or t_jbox.
// Attributes are bound to fields by offsetof, so a field that changes its type needs its attribute
// in codeboxClassInit changed too.
struct CodeBox {
    t_jbox box;
    t_symbol *syntax;
    int32_t margin;
    t_atom_long insidebar;
    std::map<t_object *, CodeBoxComponent *> *views; // not owning: each view owns the component it hosts
    char *code;                                       // NUL-terminated UTF-8, or none
    t_object *compiletarget;
    t_linklist *errors; // owned clones
    char dirty, drawermode;
    char showing; // while a new view's editor takes the code: no edit of the patcher
    t_jrgba textcolor, bgcolor;
};

// Null until codeboxClassInit has finished; codeboxNew allocates from it, so the class must be set
// up before a box is made.
t_class *codeboxClass = nullptr;

// The map is ordered by the view's address, so the first component is that of the lowest address,
// not of the view opened first, and opening or closing a view can change which one it is. Gives
// null when no view is open.
CodeBoxComponent *firstComponent(CodeBox *x) {
    return x->views && !x->views->empty() ? x->views->begin()->second : nullptr;
}

// Replaces the stored code with a private copy; null just clears it. The old buffer is freed
// before the text is read, so text must not point into x->code. The copy includes the terminator:
// "abc" takes 4 bytes. If the allocation fails the box is left with no code.
void setCode(CodeBox *x, const char *text) {
    if (x->code) sysmem_freeptr(x->code);
    x->code = nullptr;
    if (!text) return;
    const size_t n = std::strlen(text);
    x->code = sysmem_newptr(uint64_t(n + 1));
    if (x->code) std::memcpy(x->code, text, n + 1);
}

bool viewLocked(t_object *view) { return object_attr_getlong(view, gensym("locked")) != 0; }

// A locked view's editor is read-only, except in drawer mode, where locking the view does not stop
// editing. Runs again from notify whenever the view's locked attribute changes.
void updateReadOnly(CodeBox *x, t_object *view, CodeBoxComponent *c) {
    c->editor().codeEditor().setReadOnly(viewLocked(view) && !x->drawermode);
}

// ---- the views ----

void *newpatcherview(CodeBox *x, t_object *view) {
    if (!view) return nullptr;
    // Attaching to the view is what brings its attribute changes (zoomfactor, locked, rect) to
    // notify; freepatcherview undoes it.
    object_attach_byptr(x, view);
    auto *c = new CodeBoxComponent(&x->box.b_ob);
    updateReadOnly(x, view, c);
    (*x->views)[view] = c;
    c->setVisible(true);
    c->setBorder(x->margin);
    c->resized();
    c->setInsideSidebar(x->insidebar != 0);
    c->editor().codeEditor().setReadOnly(x->insidebar ? true : viewLocked(view));
    // Hands the component to the view, which owns it from here on; the map entry made above is
    // only a way to find it again.
    object_method(view, gensym("setcontainedcomponent"), x, c);
    if (x->code) {
        // The code a view opens with is its starting point, not an edit.
        x->showing = 1;
        c->editor().setText(juce::String::fromUTF8(x->code), true);
        x->showing = 0;
    }
    // Errors set before this view opened are replayed from the kept clones, so a late view shows
    // the same annotations as those that were open when seterror ran.
    for (t_atom_long i = 0, n = linklist_getsize(x->errors); i < n; ++i)
        c->editor().annotations().addAnnotationFromDictionary(static_cast<t_dictionary *>(linklist_getindex(x->errors, i)));
    return nullptr;
}

// Pulls the first view's text into x->code. With no view open the stored code is left as it is, so
// it still holds what was last taken or set. The juce::String is a temporary that lives until
// setCode returns, which is long enough because setCode copies the bytes.
void *updatecode(CodeBox *x) {
    if (CodeBoxComponent *c = firstComponent(x)) setCode(x, c->editor().getText().toRawUTF8());
    return nullptr;
}

void *freepatcherview(CodeBox *x, t_object *view) {
    void *hosted = nullptr;
    object_method(view, gensym("getcontainedcomponent"), x, &hosted);
    auto it = x->views->find(view);
    // Only the map entry is dropped. The component is not deleted here, since it belongs to the
    // view.
    if (it != x->views->end()) x->views->erase(it);
    object_detach_byptr(x, view);
    updatecode(x);
    return nullptr;
}

void *nothing(CodeBox *, t_object *) { return nullptr; }

// Uses the view purely as a key and never dereferences it, so any pointer may be passed; one that
// is not an open view of this box gives null.
CodeBoxComponent *componentOf(CodeBox *x, t_object *view) {
    auto it = x->views->find(view);
    return it == x->views->end() ? nullptr : it->second;
}

t_symbol *attrName(void *attr) { return static_cast<t_symbol *>(object_method(attr, gensym("getname"))); }

// Handles attribute changes from two kinds of sender: a view of this box (zoomfactor, locked,
// rect) and the box itself (textcolor, bgcolor). A sender that is not a known view finds no
// component and falls through the view cases. Whatever happened here, the message goes on to
// jbox_notify at the end, so new cases must not return early.
t_max_err notify(CodeBox *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    if (msg == gensym("attr_modified") && data) {
        t_symbol *name = attrName(data);
        auto *view = static_cast<t_object *>(sender);
        CodeBoxComponent *fromView = componentOf(x, view);
        if (name == gensym("zoomfactor") && fromView) {
            fromView->setZoom(float(object_attr_getfloat(view, gensym("zoomfactor"))));
        } else if (name == gensym("locked") && fromView) {
            updateReadOnly(x, view, fromView);
        } else if (name == gensym("rect") && fromView && x->drawermode) {
            // In drawer mode the box fills its view: it takes the view's width and height and sits
            // at 0, 0. A view rect of 40, 60, 300, 200 gives the box 0, 0, 300, 200, written to
            // the presentation or the patching rectangle according to the view's mode.
            t_atom_long n = 0;
            t_atom *av = nullptr;
            if (object_attr_getvalueof(view, gensym("rect"), &n, &av) == KERNEL_ERR_NONE && n >= 4) {
                t_rect r{0, 0, double(float(atom_getfloat(av + 2))), double(float(atom_getfloat(av + 3)))};
                const bool presentation = object_attr_getlong(view, gensym("presentation")) != 0;
                jbox_applyrect(&x->box.b_ob, gensym(presentation ? "presentation_rect" : "patching_rect"), &r);
            }
            // The attribute call allocates the atoms, so they are released here even when the call
            // failed or gave fewer than four values.
            if (av) sysmem_freeptr(av);
        } else if (name == gensym("textcolor") && sender == x) {
            if (CodeBoxComponent *c = firstComponent(x))
                c->editor().codeEditor().setColour(juce::CodeEditorComponent::defaultTextColourId,
                                                   juce::Colour::fromFloatRGBA(float(x->textcolor.red),
                                                                               float(x->textcolor.green),
                                                                               float(x->textcolor.blue),
                                                                               float(x->textcolor.alpha)));
        } else if (name == gensym("bgcolor") && sender == x) {
            if (CodeBoxComponent *c = firstComponent(x)) {
                c->setFrameColour(juce::Colour::fromFloatRGBA(float(x->bgcolor.red), float(x->bgcolor.green),
                                                              float(x->bgcolor.blue), float(x->bgcolor.alpha)));
                c->repaint();
            }
        }
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

void *notifyzoom(CodeBox *x, t_object *view) {
    if (CodeBoxComponent *c = componentOf(x, view))
        c->setZoom(float(object_attr_getfloat(view, gensym("zoomfactor"))));
    return nullptr;
}

// Clicks between the bars and inside the margins are the editor's.
t_atom_long wantsunlockedinteraction(CodeBox *x, t_object *view, t_pt pt) {
    // The box has a separate rectangle for each mode, so the size is read from the one this view
    // shows. A null view counts as patching.
    const bool presentation = view && object_attr_getlong(view, gensym("presentation")) != 0;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    // If the rectangle can't be read both stay 0 and the test below fails for every point, so the
    // click is not claimed for the editor.
    double w = 0, h = 0;
    if (object_attr_getvalueof(x, gensym(presentation ? "presentation_rect" : "patching_rect"), &n, &av) ==
            KERNEL_ERR_NONE &&
        n >= 4) {
        w = atom_getfloat(av + 2);
        h = atom_getfloat(av + 3);
    }
    if (av) sysmem_freeptr(av);
    // The point is compared with the box's size, so it must be relative to the box's top left
    // corner. For a 200 by 200 box with margin 4 the editor gets y from 16 up to but not including
    // 184, and x strictly between 4 and 196.
    return pt.y >= kBarHeight && pt.y < h - kBarHeight && pt.x > x->margin && pt.x < w - x->margin ? 1 : 0;
}

t_atom_long continuousfocus(CodeBox *) { return 1; }

void *mousewheeldirect(CodeBox *x, t_object *view, const juce::MouseEvent *e, double dx, double dy) {
    CodeBoxComponent *c = componentOf(x, view);
    // A wheel event without movement is dropped, as is one for a view this box has no component
    // for.
    if (!c || !e || (dx == 0 && dy == 0)) return nullptr;
    // The three flags are JUCE's reversed, smooth and inertial marks; the deltas are passed on as
    // given, with none of them claimed.
    juce::MouseWheelDetails wheel{float(dx), float(dy), false, false, false};
    c->editor().codeEditor().mouseWheelMove(*e, wheel);
    return nullptr;
}

// The answer goes out through result, not the return value. It is 1 only when this view's editor
// has a non-empty selection, so a view without a component reports 0.
void *cancopyForView(CodeBox *x, t_object *view, t_atom_long *result) {
    if (!result) return nullptr;
    CodeBoxComponent *c = componentOf(x, view);
    *result = c && !c->editor().codeEditor().getHighlightedRegion().isEmpty() ? 1 : 0;
    return nullptr;
}

void *copyForView(CodeBox *x, t_object *view) {
    if (CodeBoxComponent *c = componentOf(x, view)) c->editor().codeEditor().copyToClipboard();
    return nullptr;
}

void *selectallForView(CodeBox *x, t_object *view) {
    if (CodeBoxComponent *c = componentOf(x, view)) c->editor().codeEditor().selectAll();
    return nullptr;
}

void *paste(CodeBox *x, t_symbol *, t_atom_long ac, t_atom *av) {
    JedCodeEditorComponent *editor = nullptr;
    if (ac > 0 && av && atom_gettype(av) == ATOMTYPE_OBJ && atom_getobj(av)) {
        // The atom carries a juce::Component pointer in an object slot. The cast through void *
        // adjusts nothing, so the sender must have stored the Component base address. It is only
        // compared with the editors' addresses, never dereferenced.
        auto *given = static_cast<juce::Component *>(static_cast<void *>(atom_getobj(av)));
        // A component that matches no view leaves editor null and nothing is pasted; there is no
        // fallback to the first view once an object was given.
        for (auto &[view, c] : *x->views)
            if (&c->editor().codeEditor() == given) editor = &c->editor().codeEditor();
    } else if (CodeBoxComponent *c = firstComponent(x)) {
        editor = &c->editor().codeEditor();
    }
    if (editor) editor->pasteFromClipboard();
    return nullptr;
}

void *jsave(CodeBox *x, t_dictionary *d) {
    // The stored copy can be behind what was typed, so it is refreshed from the editor before it
    // is written. With no view open the stored copy is saved as it stands.
    updatecode(x);
    if (x->code && d) dictionary_appendstring(d, gensym("code"), x->code);
    return nullptr;
}

// Changes both the stored code and the text in every open view. The stored copy is what a view
// opened later starts from, and what is saved while no view is open.
void *setcode(CodeBox *x, t_symbol *s) {
    if (!s) return nullptr;
    setCode(x, s->s_name);
    for (auto &[view, c] : *x->views) c->editor().document().replaceAllContent(juce::String::fromUTF8(s->s_name));
    return nullptr;
}

void *compile(CodeBox *x) {
    if (x->compiletarget && object::isLiveObject(x->compiletarget)) object_method(x->compiletarget, gensym("compile"));
    return nullptr;
}

void *seterror(CodeBox *x, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av || atom_gettype(av) != ATOMTYPE_OBJ || !atom_getobj(av)) return nullptr;
    // The list keeps its own clone, so the caller's dictionary may change or go afterwards. The
    // same clone is given to each open view and then kept for views opened later.
    t_dictionary *copy = dictionary_clone(static_cast<t_dictionary *>(atom_getobj(av)));
    if (!copy) return nullptr;
    for (auto &[view, c] : *x->views) c->editor().annotations().addAnnotationFromDictionary(copy);
    linklist_append(x->errors, copy);
    return nullptr;
}

void *clearerrors(CodeBox *x) {
    for (auto &[view, c] : *x->views) c->editor().annotations().removeAllAnnotations();
    linklist_clear(x->errors);
    return nullptr;
}

void *highlightRange(CodeBox *x, t_symbol *, t_atom_long ac, t_atom *av) {
    CodeBoxComponent *c = firstComponent(x);
    // Takes exactly four integers and marks only the first view; any other count is ignored.
    if (ac != 4 || !av || !c) return nullptr;
    c->editor().codeEditor().addHighlightedRange({int(atom_getlong(av)), int(atom_getlong(av + 1)),
                                                  int(atom_getlong(av + 2)), int(atom_getlong(av + 3))});
    return nullptr;
}

void *clearHighlights(CodeBox *x) {
    // Clears every view, not just the first, because the first view may be a different one from
    // when the range was added.
    for (auto &[view, c] : *x->views) c->editor().codeEditor().clearHighlightedRanges();
    return nullptr;
}

void *repaintAll(CodeBox *x) {
    for (auto &[view, c] : *x->views) c->repaint();
    return nullptr;
}

// ---- attributes ----

t_max_err setMargin(CodeBox *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    const int32_t m = int32_t(atom_getlong(av));
    // An unchanged margin skips the new layout of every view. As this setter replaces the default
    // one, it has to store the value itself.
    if (m == x->margin) return KERNEL_ERR_NONE;
    x->margin = m;
    // The border only takes effect in the layout, so resized follows each change. Before any view
    // is open the loop does nothing and newpatcherview applies the stored margin.
    for (auto &[view, c] : *x->views) {
        c->setBorder(m);
        c->resized();
    }
    return KERNEL_ERR_NONE;
}

// An edit of the code is an edit of the patcher that holds it, so its
// window marks it unsaved and asks before closing it.
t_max_err setDirty(CodeBox *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    x->dirty = atom_getlong(av) != 0 ? 1 : 0;
    // While newpatcherview fills an editor, showing is 1: the box's own dirty mark may still be
    // set, but the patcher is not marked as changed. Setting dirty to 0 never clears the patcher's
    // mark, which may stand for other edits.
    if (x->dirty && !x->showing)
        if (t_object *patcher = jbox_get_patcher(&x->box.b_ob)) jpatcher_set_dirty(patcher, 1);
    return KERNEL_ERR_NONE;
}

t_max_err setInsidebar(CodeBox *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    // Any non-zero value counts as 1, so setting 5 when the attribute is already 1 is no change
    // and leaves the views alone.
    const t_atom_long on = atom_getlong(av) != 0 ? 1 : 0;
    if (on == (x->insidebar != 0 ? 1 : 0)) return KERNEL_ERR_NONE;
    x->insidebar = on;
    for (auto &[view, c] : *x->views) c->setInsideSidebar(on != 0);
    return KERNEL_ERR_NONE;
}

// ---- construction ----

void *codeboxNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // The box can only be made from a dictionary argument; without one no object is allocated.
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    auto *x = static_cast<CodeBox *>(object_alloc(codeboxClass));
    if (!x) return nullptr;
    // The map must exist before attributes are processed, because the margin and insidebar setters
    // loop over it.
    x->views = new std::map<t_object *, CodeBoxComponent *>;
    x->code = nullptr;
    x->errors = nullptr;
    x->showing = 0;
    if (jbox_new(&x->box, kCodeBoxFlags, argc, argv) != KERNEL_ERR_NONE) {
        // object_free runs codeboxFree on the half-made box, which is why views, code, errors and
        // showing are set before jbox_new can fail.
        object_free(x);
        return nullptr;
    }
    const char *code = nullptr;
    if (dictionary_getstring(d, gensym("code"), &code) == KERNEL_ERR_NONE && code) setCode(x, code);
    x->compiletarget = nullptr;
    x->syntax = gensym(".js");
    // Defaults come before attr_dictionary_process, so that values in the dictionary override
    // them; set afterwards, they would wipe a saved margin.
    x->margin = 4;
    attr_dictionary_process(x, d);
    object_attr_clearsetflags(x);
    // Processing the attributes may have gone through setDirty, so the mark is cleared once they
    // are done and a new box starts without it.
    x->dirty = 0;
    jbox_ready(&x->box);
    x->errors = linklist_new();
    return x;
}

void codeboxFree(CodeBox *x) {
    setCode(x, nullptr);
    // Frees the table only; the components it pointed to belong to their views.
    delete x->views;
    x->views = nullptr;
    jbox_free(&x->box);
    if (x->errors) object_free(x->errors);
    x->errors = nullptr;
}

// Adds a colour as four float64 values starting at the given offset, so the field there must be a
// t_jrgba: red, green, blue and alpha as doubles in a row. It is saved with the box and takes part
// in styles.
void addColour(t_class *c, const char *name, const char *label, const char *preview, size_t offset) {
    class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0, int32_t(offset)));
    box::classAttrSymbol(c, name, "style", "rgba");
    box::classAttrSymbol(c, name, "label", symbol_tr(gensym(label))->s_name);
    box::classAttrSymbol(c, name, "category", symbol_tr(gensym("Color"))->s_name);
    box::classAttrSymbol(c, name, "preview", preview);
    box::classAttrLong(c, name, "paint", 1);
    box::classAttrLong(c, name, "save", 1);
    class_attr_setstyle(c, name);
}

// The method's "undocumented" mark: the reference leaves it out.
void markUndocumented(t_class *c, const char *selector) {
    // Looks the method up in the class's own table, so it must be called after class_addmethod for
    // that selector; an unknown selector is silently ignored.
    auto *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
    t_object *mo = nullptr;
    if (!methods || hashtab_lookup(methods, gensym(selector), &mo) != KERNEL_ERR_NONE || !mo) return;
    t_atom one;
    atom_setlong(&one, 1);
    // Once added, the attribute belongs to the method object; it is freed here only when adding it
    // failed.
    if (t_object *a = attribute_new_atoms("undocumented", gensym("long"), 0, 1, &one);
        a && object_addattr(mo, a) != KERNEL_ERR_NONE)
        object_free(a);
}

} // namespace

void codeboxClassInit() {
    static bool made = false;
    // Later calls return at once, so the class is built and registered a single time. The flag is
    // a plain bool, so calls must not overlap.
    if (made) return;
    made = true;
    t_class *c = class_new("codebox", M(codeboxNew), M(codeboxFree), int32_t(sizeof(CodeBox)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    using X = CodeBox;
    class_addattr(c, attr_offset_new("syntax", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(X, syntax))));
    class_addattr(c, attr_offset_new("margin", gensym("long"), 0, nullptr, M(setMargin), int32_t(offsetof(X, margin))));
    class_addattr(c, attr_offset_new("dirty", gensym("char"), 0, nullptr, M(setDirty), int32_t(offsetof(X, dirty))));
    class_addattr(c, attr_offset_new("insidebar", gensym("long"), 0, nullptr, M(setInsidebar),
                                     int32_t(offsetof(X, insidebar))));
    class_addattr(c, attr_offset_new("drawermode", gensym("char"), 0, nullptr, nullptr, int32_t(offsetof(X, drawermode))));
    box::classAttrLong(c, "drawermode", "invisible", 1);
    addColour(c, "textcolor", "Text Color", "text_letter", offsetof(X, textcolor));
    addColour(c, "bgcolor", "Background Color", "rect_fill", offsetof(X, bgcolor));
    // The components are fractions of 255: 125, 127 and 132, a bluish grey, fully opaque.
    class_attr_addattr_parse(c, "bgcolor", "default", gensym("float64"), 0,
                             "0.49019607843137 0.49803921568627 0.51764705882353 1.");
    class_attr_stylemap(c, "bgcolor", "clearcolor");
    struct Entry {
        method fn;
        const char *name;
    };
    const Entry direct[] = {
        {M(newpatcherview), "newpatcherview"},
        {M(freepatcherview), "freepatcherview"},
        {M(nothing), "patcherview_vis"},
        {M(nothing), "patcherview_invis"},
        {M(notify), "notify"},
        {M(notifyzoom), "notifyzoom"},
        {M(wantsunlockedinteraction), "wantsunlockedinteraction"},
        {M(continuousfocus), "unlockedinteraction_continuousfocus"},
        {M(mousewheeldirect), "mousewheeldirect"},
        {M(cancopyForView), "cancopy_forview"},
        {M(copyForView), "copy_forview"},
        {M(selectallForView), "selectall_forview"},
        {M(updatecode), "updatecode"},
        {M(jsave), "jsave"},
    };
    // These are called by the box layer and other code with plain C arguments, not atoms, and
    // nothing checks the types: each function's parameters must match what the callers of that
    // name pass.
    for (const Entry &e : direct) class_addmethod(c, e.fn, e.name, ATOMTYPE_CANT, 0);
    class_addmethod(c, M(paste), "paste", ATOMTYPE_GIMME, 0);
    markUndocumented(c, "paste");
    class_addmethod(c, M(setcode), "setcode", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(compile), "compile", 0);
    class_addmethod(c, M(seterror), "seterror", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(clearerrors), "clearerrors", 0);
    class_addmethod(c, M(highlightRange), "highlight_range", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(clearHighlights), "clear_highlights", 0);
    class_addmethod(c, M(repaintAll), "repaint", 0);
    class_register(gensym("box"), c);
    codeboxClass = c;
}

} // namespace tessel::dataview
