// The plug-in wrapper's editor: a document window of its own (the plug-in's
// editor, or the toolkit's generic one), the window rectangle attribute, and
// the editor view that embeds a generic editor in a patcher view through a
// viewport. Main thread only.
#include "kernel/main_thread.h"
#include "media/direct_words.h"
#include "media/jpluginwrapper.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::media {

namespace {

// The size holds only until setContentOwned fits the window to its editor, while the position
// stays until the user or "openeditor" moves it.
constexpr int kFirstWidth = 400, kFirstHeight = 300, kFirstX = 100, kFirstY = 100;
// Left, top, width and height reported while no window is open.
constexpr double kRectWithoutWindow[4] = {0, 0, 500, 200};

// Null until registration has succeeded, which is what lets the init function tell a first call
// from a repeated one.
t_class *editorviewClass = nullptr;

// The global object "tessel", whose active-window attributes the window sets.
t_object *globalObject() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

} // namespace

// Owns the editor it shows, while the wrapper keeps plain pointers to both. The window therefore
// ends in one of two ways, its close button or jpluginwrapper_closeeditor, and each must clear the
// wrapper's window and editor pointers together.
class PluginWindow : public juce::DocumentWindow {
public:
    PluginWindow(t_jpluginwrapper *wrapper, juce::Component *editor, const juce::String &title)
        : juce::DocumentWindow(title, juce::Colours::darkgrey, minimiseButton | closeButton, true), wrapper_(wrapper) {
        setSize(kFirstWidth, kFirstHeight);
        // The window now deletes the editor with itself. The second argument makes it take the
        // editor's size, now and whenever the editor resizes itself.
        setContentOwned(editor, true);
        setTopLeftPosition(kFirstX, kFirstY);
        setVisible(true);
        toFront(true);
    }

    void activeWindowStatusChanged() override {
        // The call comes for losing the focus as well as gaining it. Only a gain is recorded, so
        // the attributes keep naming this wrapper until something else sets them.
        if (!isActiveWindow()) return;
        if (t_object *g = globalObject()) {
            object_attr_setobj(g, gensym("activewindow"), wrapper_);
            object_attr_setobj(g, gensym("activenonfloatingwindow"), wrapper_);
        }
    }

    // The wrapper forgets the window, which then goes, taking the editor.
    void closeButtonPressed() override {
        // The message must go out first: after the delete neither wrapper_ nor the window may be
        // touched, and the wrapper would be left with pointers to freed components.
        object_method(wrapper_, gensym("notifyclose"));
        delete this;
    }

private:
    // Not owned; used for messages and as the value of the active-window attributes.
    t_jpluginwrapper *wrapper_;
};

namespace {

// Opens the window on the first call and reuses it afterwards, so the generic flag counts only
// while no window exists. Without a running plug-in nothing happens. The result is 0 in each case.
void *wrapperOpenEditor(t_jpluginwrapper *x, void *genericFlag, void *xWord, void *yWord) {
    TESSEL_ASSERT_MAIN_THREAD();
    juce::AudioPluginInstance *p = wrapperInstance(x);
    if (!p) return wordResult(0);
    if (!x->window) {
        juce::Component *editor = nullptr;
        // A plug-in may report an editor and still return null here, so the generic editor below
        // covers that case as well as the flag and plug-ins without an editor.
        if (!wordValue(genericFlag) && p->hasEditor()) editor = p->createEditorIfNeeded();
        if (!editor) editor = new juce::GenericAudioProcessorEditor(*p);
        x->editor = editor;
        x->window = new PluginWindow(x, editor, p->getName());
    }
    const auto left = int(wordValue(xWord)), top = int(wordValue(yWord));
    // Two zeros mean "leave the window where it is", so the corner 0, 0 can't be asked for. A
    // position of 0, 50 does move the window and brings it to the front.
    if (left == 0 && top == 0) return wordResult(0);
    x->window->toFront(true);
    x->window->setTopLeftPosition(left, top);
    return wordResult(0);
}

// Makes a separate generic editor for each call, independent of the wrapper's own window and of
// x->editor. The view object returned owns that editor.
void *wrapperGetEditor(t_jpluginwrapper *x) {
    juce::AudioPluginInstance *p = wrapperInstance(x);
    if (!p) return nullptr;
    // The argument passes through an untyped call and editorviewNew receives it as a
    // juce::Component pointer, so it is converted to exactly that type here.
    return object_new(gensym("nobox"), gensym("jpluginwrapper_editorview"),
                      static_cast<juce::Component *>(new juce::GenericAudioProcessorEditor(*p)));
}

// The answer goes through out, null while no window is open; the return value is null either way.
void *wrapperGetComponent(t_jpluginwrapper *x, juce::Component **out) {
    if (out) *out = x->window ? x->editor : nullptr;
    return nullptr;
}

// Only forgets the window and deletes nothing, because the sender is the window about to delete
// itself. Sent at another time, it would leave an open window that the wrapper can no longer
// close.
void *wrapperNotifyClose(t_jpluginwrapper *x) {
    x->window = nullptr;
    x->editor = nullptr;
    return nullptr;
}

void *wrapperClose(t_jpluginwrapper *x, t_symbol *, long, t_atom *) { return jpluginwrapper_closeeditor(x); }

// The editor view.
struct t_editorview {
    t_object ob;
    juce::Viewport *viewport;
    char enablehscroll;
    char enablevscroll;
};

// Takes ownership of the component from the moment of the call, which is why a failed allocation
// deletes it.
void *editorviewNew(juce::Component *component) {
    auto *v = static_cast<t_editorview *>(object_alloc(editorviewClass));
    if (!v) {
        delete component;
        return nullptr;
    }
    v->viewport = new juce::Viewport();
    v->enablehscroll = v->enablevscroll = 1;
    if (component) {
        // The flag hands the component to the viewport, which deletes it along with itself.
        v->viewport->setViewedComponent(component, true);
        v->viewport->setSize(component->getWidth(), component->getHeight());
    }
    return v;
}

// The viewport may still sit inside a patcher view's component, so it is detached from that parent
// before it is deleted.
void editorviewFree(t_editorview *v) {
    if (!v->viewport) return;
    if (juce::Component *parent = v->viewport->getParentComponent()) parent->removeChildComponent(v->viewport);
    delete v->viewport; // and the editor it views
    v->viewport = nullptr;
}

// Lends the viewport for embedding; the view object still owns it.
void *editorviewPatcherComponent(t_editorview *v) { return v->viewport; }

// Moves the editor inside the viewport, not the viewport itself. Fractions are cut toward zero:
// -40.7 becomes -40.
void *editorviewUpdateOffset(t_editorview *v, double left, double top) {
    if (juce::Component *c = v->viewport ? v->viewport->getViewedComponent() : nullptr)
        c->setTopLeftPosition(int(left), int(top));
    return nullptr;
}

// Each attribute drives the bar of its own axis.
template <char t_editorview::*Field>
t_max_err scrollSetter(t_editorview *v, t_object *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv) return -1;
    // Any nonzero value is stored as 1. The viewport call takes both axes at once, vertical first,
    // so the other axis's stored flag is passed along unchanged.
    v->*Field = atom_getlong(argv) != 0;
    if (v->viewport) v->viewport->setScrollBarsShown(v->enablevscroll != 0, v->enablehscroll != 0);
    return 0;
}

} // namespace

// Closing from the wrapper's side: it clears the pointers itself, so no "notifyclose" is needed,
// and a second call finds no window and does nothing.
void *jpluginwrapper_closeeditor(t_jpluginwrapper *x) {
    if (!x->window) return nullptr;
    x->window->setVisible(false);
    delete x->window; // and the editor it shows
    x->window = nullptr;
    x->editor = nullptr;
    return nullptr;
}

t_max_err jpluginwrapper_windowrect_get(t_jpluginwrapper *x, t_object *, t_atom_long *argc, t_atom **argv) {
    double r[4] = {kRectWithoutWindow[0], kRectWithoutWindow[1], kRectWithoutWindow[2], kRectWithoutWindow[3]};
    if (x->window) {
        const juce::Rectangle<int> b = x->window->getBounds();
        r[0] = b.getX(), r[1] = b.getY(), r[2] = b.getWidth(), r[3] = b.getHeight();
    }
    // A window collapsed to at most one pixel both ways reports the default size at its own
    // position: 100, 100, 1, 1 gives 100, 100, 500, 200. A window of 1 by 300 is reported as it
    // is.
    if (r[2] <= 1 && r[3] <= 1) r[2] = kRectWithoutWindow[2], r[3] = kRectWithoutWindow[3];
    char alloc = 0;
    if (atom_alloc_array(4, argc, argv, &alloc) != 0) return -1;
    for (int i = 0; i < 4; ++i) atom_setfloat(*argv + i, r[i]);
    *argc = 4;
    return 0;
}

t_max_err jpluginwrapper_windowrect_set(t_jpluginwrapper *, t_object *, t_atom_long argc, t_atom *argv) {
    return argc >= 4 && argv ? 0 : -1;
}

// The functions are registered with their own argument lists, so callers must pass exactly those
// arguments. "notifyclose" has to keep its name, since PluginWindow sends it by that name.
void jpluginwrapper_addeditormethods(t_class *c) {
    auto add = [c](auto fn, const char *name) { class_addmethod(c, reinterpret_cast<method>(fn), name, ATOMTYPE_CANT, 0); };
    add(wrapperOpenEditor, "openeditor");
    add(wrapperGetEditor, "geteditor");
    add(jpluginwrapper_closeeditor, "closeeditor");
    class_addmethod(c, reinterpret_cast<method>(wrapperClose), "close", ATOMTYPE_GIMME, 0);
    add(wrapperGetComponent, "getcomponent");
    add(wrapperNotifyClose, "notifyclose");
}

// Must run before "geteditor", which creates the view by its class name. The class pointer is
// stored last, so a failed class_new leaves a later call free to try again.
void jpluginwrapper_editorview_initclass() {
    if (editorviewClass) return;
    t_class *c = class_new("jpluginwrapper_editorview", reinterpret_cast<method>(editorviewNew),
                           reinterpret_cast<method>(editorviewFree), int32_t(sizeof(t_editorview)), nullptr,
                           ATOMTYPE_CANT, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(editorviewPatcherComponent), "patchercomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(editorviewUpdateOffset), "updateoffset", ATOMTYPE_CANT, 0);
    // Custom setters are needed because storing the flag alone would not change the bars of a
    // viewport already on show.
    class_addattr(c, attr_offset_new("enablehscroll", gensym("char"), 0, nullptr,
                                     reinterpret_cast<method>(scrollSetter<&t_editorview::enablehscroll>),
                                     int32_t(offsetof(t_editorview, enablehscroll))));
    class_addattr(c, attr_offset_new("enablevscroll", gensym("char"), 0, nullptr,
                                     reinterpret_cast<method>(scrollSetter<&t_editorview::enablevscroll>),
                                     int32_t(offsetof(t_editorview, enablevscroll))));
    class_register(gensym("nobox"), c);
    editorviewClass = c;
}

} // namespace tessel::media
