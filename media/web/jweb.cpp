// The web view box "jweb": a page shown in a patcher. The box owns one
// client (web_client.h), which owns the engine's view; each patcher view
// that shows the box gets a surface component. Onscreen, the first surface
// that is showing holds the engine's component, a window of its own, shown
// only while the view is locked: it would cover the canvas while the
// patcher is edited, so the box paints its placeholder then, the address
// and the title on grey. Offscreen, every surface draws the box's image
// renderer and shows always; it takes the mouse only while the view is
// locked, so an unlocked patcher edits the box.
//
// Every event reaches the box on the main thread (the engine brings it
// there), so outlets, attributes and the patcher title are touched there
// only, and the page's bound inlets need no lock.
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "box/box_view_services.h"
#include "media/web/image_renderer.h"
#include "media/web/jweb_class.h"
#include "media/web/offscreen_component.h"
#include "media/web/web_client.h"
#include "media/web/web_services.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/browser_engine.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/runtime/post.h"

namespace tessel::media::web {

// Registers the box's class and carries its traffic both ways: patcher messages go through the
// client to the page, and the page's events come back as methods that drive the outlet, the
// address and the title. An address reaches the engine through load, at once when a view is
// counted, else when updateVisibility finds loadpending set. updateVisibility also shows or hides
// a view's surface, and placeEngineComponent then moves the engine's component to match. The find
// methods share findtext, findnew and findview. jweb_initclass must run before a box is made,
// since jwebNew allocates from jwebClass.
class WebSurface;

// What the box keeps beside its record's plain fields.
struct JwebParts {
    // Shared with the offscreen components, which the views may free later.
    std::shared_ptr<CefJuceImageRenderer> renderer = std::make_shared<CefJuceImageRenderer>();
    // Null until jwebNew makes it; the methods of the box then use it without a check.
    std::shared_ptr<WebClient> client;
    std::vector<WebSurface *> components; // owned by their views
};

// The component a patcher view shows for the box: onscreen it holds the
// engine's component while it shows, offscreen its own offscreen one.
class WebSurface : public juce::Component {
public:
    // The surface itself lets clicks through but allows its children to take them. An offscreen
    // surface gets its one child here and keeps it for life, with setLocked switching its mouse
    // input; an onscreen surface starts empty and receives its child from hold.
    WebSurface(t_jweb *x, bool offscreen) : x_(x) {
        setInterceptsMouseClicks(false, true);
        if (offscreen) {
            offscreen_ = std::make_unique<CefComponentOffscreen>(x->parts->client, x->parts->renderer);
            addAndMakeVisible(*offscreen_);
        }
    }
    ~WebSurface() override { release(); }
    void resized() override {
        if (offscreen_) offscreen_->setBounds(getLocalBounds());
        if (auto *c = held()) c->setBounds(getLocalBounds());
        // held is null in an offscreen surface and in an onscreen one without the page, so of
        // several surfaces with different sizes just the holder sets the engine's size from here.
        if (held() && x_->parts->client->view()) x_->parts->client->view()->resize(getWidth(), getHeight());
    }
    // An offscreen page takes the mouse only while its view is locked.
    void setLocked(bool locked) {
        if (offscreen_) offscreen_->setInterceptsMouseClicks(locked, false);
    }
    // Takes the engine's component when it is not shown elsewhere.
    void hold(juce::Component *c) {
        // A component already here returns early, so the repeated calls made while painting cause
        // no new parenting or resizing. Otherwise addAndMakeVisible takes it away from any other
        // parent, which keeps it in one surface at a time, and the engine is then told the new
        // holder's size.
        if (!c || c->getParentComponent() == this) return;
        addAndMakeVisible(c);
        c->setBounds(getLocalBounds());
        if (x_->parts->client->view()) x_->parts->client->view()->resize(getWidth(), getHeight());
    }
    // Detaches without deleting: the component belongs to the engine's view and can be put into
    // another surface afterwards.
    void release() {
        if (auto *c = held()) removeChildComponent(c);
    }
    // The offscreen component is child 0 of its surface as well, so offscreen_ is tested first;
    // without that test release would detach it as if it were the engine's.
    juce::Component *held() const { return !offscreen_ && getNumChildComponents() ? getChildComponent(0) : nullptr; }

private:
    t_jweb *x_;
    std::unique_ptr<CefComponentOffscreen> offscreen_;
};

namespace {

t_class *jwebClass = nullptr;
t_symbol *jsym(const char *s) { return gensym(s); }
t_symbol *emptySym() { return gensym(""); }

// The view answers through the pointer with whatever component it contains for the box. Comparing
// that with the box's own list, rather than casting it, gives null for a component that is not a
// surface of this box and for a view that has none.
WebSurface *surfaceOf(t_object *view, t_jweb *x) {
    juce::Component *c = nullptr;
    object_method(view, jsym("getcontainedcomponent"), x, &c);
    for (WebSurface *s : x->parts->components)
        if (s == c) return s;
    return nullptr;
}

// Puts the engine's component into the first surface that is showing.
void placeEngineComponent(t_jweb *x) {
    BrowserView *v = x->parts->client->view();
    juce::Component *engine = v ? v->component() : nullptr;
    // Null before a browser exists, and for an offscreen view, whose surfaces draw the image
    // themselves.
    if (!engine) return;
    for (WebSurface *s : x->parts->components)
        if (s->isVisible()) {
            s->hold(engine);
            return;
        }
    // No surface is visible, so the component is taken out of its parent; the page lives on in the
    // engine's view and returns with the next visible surface.
    if (auto *parent = engine->getParentComponent()) parent->removeChildComponent(engine);
}

t_outlet *out(t_jweb *x) { return static_cast<t_outlet *>(x->outlet); }

// The address is stored in both cases, so the url attribute and the placeholder show it even while
// the load waits. With no view counted nothing is asked of the engine; a second address given
// meanwhile replaces the first, and just the last one is loaded.
void load(t_jweb *x, t_symbol *address) {
    x->url = address ? address : emptySym();
    if (x->viewcount > 0) {
        x->loadpending = 0;
        x->parts->client->createBrowser(x->url->s_name);
        placeEngineComponent(x);
    } else {
        x->loadpending = 1;
    }
}

bool updateVisibility(t_jweb *x, t_object *view) {
    WebSurface *s = surfaceOf(view, x);
    if (!s) return false;
    t_object *top = patcherview_get_topview(view);
    // The top view's lock decides for a nested view, which falls back to its own lock when it has
    // no top view.
    const bool locked = patcherview_get_locked(top ? top : view) != 0;
    // Unlocked and onscreen (rendermode 1) gives false, and jwebPaint draws the placeholder;
    // unlocked and offscreen (rendermode 0) still gives true.
    const bool visible = locked || !x->rendermode;
    s->setLocked(locked);
    s->setVisible(visible);
    if (x->loadpending) {
        // Cleared before the browser is made, so a waiting address is handed over once however
        // often views are painted.
        x->loadpending = 0;
        x->parts->client->createBrowser(x->url->s_name);
    }
    // Has to follow both steps above: the choice of surface reads isVisible, and a browser made
    // just now has a component that still needs a place.
    placeEngineComponent(x);
    return visible;
}

void retitle(t_jweb *x) {
    if (!x->patcher_title) return;
    t_object *patcher = jbox_get_patcher(&x->box.b_ob);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (!view) return;
    std::string title = x->title->s_name;
    // A prefix "Help" and a page title "Home" make "Help: Home"; an empty prefix adds no colon
    // either.
    if (*x->patcher_title_prefix->s_name) title = std::string(x->patcher_title_prefix->s_name) + ": " + title;
    t_symbol *t = gensym(title.c_str());
    jpatcher_set_title(patcher, t);
    object_attr_setsym(view, jsym("title"), t);
}

void stopFinding(t_jweb *x) {
    x->parts->client->find("", true, false);
    // Marks the next Return as a new search, as there is no current match left to move on from.
    x->findnew = 1;
}

// An empty text is turned into stopFinding here, so the callers need no check of their own.
// followUp is passed on as the engine's findNext: true steps from the current match, false starts
// a search.
void findText(t_jweb *x, bool forward, bool followUp) {
    const char *text = string_getptr(x->findtext);
    if (!text || !*text) {
        stopFinding(x);
        return;
    }
    x->parts->client->find(text, forward, followUp);
}

// --- construction and freeing ---

void *jwebNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!cef_isavailable()) {
        error("cweb: CEF is not available!");
        return nullptr;
    }
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    auto *x = static_cast<t_jweb *>(object_alloc(jwebClass));
    if (!x) return nullptr;
    x->parts = new JwebParts;
    const t_max_err made = jbox_new(&x->box, JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH | JBOX_CANHILITE, argc, argv);
    x->outlet = outlet_new(x, nullptr);
    // The defaults must be in place before attr_dictionary_process runs, or they would overwrite
    // what the dictionary sets. An address in the dictionary goes through jwebUrlSet to load and
    // waits there, as no view has been counted yet.
    x->url = x->title = x->patcher_title_prefix = emptySym();
    x->patcher_title = 0;
    x->parts->client = std::make_shared<WebClient>(&x->box.b_ob, x->parts->renderer);
    x->owner = x->findview = nullptr;
    x->findtext = string_new("");
    x->findnew = 1;
    attr_dictionary_process(x, d);
    object_attr_clearsetflags(x);
    if (made == KERNEL_ERR_NONE) jbox_ready(&x->box);
    return x;
}

void jwebFree(t_jweb *x) {
    if (x->parts) {
        // Offscreen components can hold the client beyond the box's life, so deleting the parts
        // need not destroy it. The browser is therefore closed and the client cut from its owner
        // while the box is still whole.
        x->parts->client->closeBrowser();
        x->parts->client->detachOwner();
    }
    if (x->boundinlets) object_free(x->boundinlets);
    // The view was given this box as its findmaster in jwebVis; the link is cleared so that it
    // does not point at freed memory.
    if (x->findview) object_attr_setobj(x->findview, jsym("findmaster"), nullptr);
    if (x->findtext) object_free(x->findtext);
    delete x->parts;
    x->parts = nullptr;
    jbox_free(&x->box);
}

// --- attributes ---

t_max_err jwebUrlSet(t_jweb *x, t_object *, t_atom_long argc, t_atom *argv) {
    t_symbol *s = emptySym();
    if (argc > 0 && argv) {
        if (atom_gettype(argv) == ATOMTYPE_SYM) s = atom_getsym(argv);
        else if (atom_gettype(argv) == ATOMTYPE_OBJ && atom_getobj(argv) &&
                 object_classname(atom_getobj(argv)) == jsym("string"))
            s = gensym(string_getptr(reinterpret_cast<t_string *>(atom_getobj(argv))));
    }
    // Symbols are interned, so comparing pointers compares texts. An empty address, or an atom
    // that is neither a symbol nor a string object, leaves the present page and the stored address
    // alone.
    if (s != emptySym()) load(x, s);
    return KERNEL_ERR_NONE;
}

// --- messages ---

void jwebRead(t_jweb *x, t_symbol *s) { load(x, s); }

void jwebReadfile(t_jweb *x, t_symbol *s) {
    char name[MAX_PATH_CHARS] = {0};
    if (!s || s == emptySym()) {
        t_pathid path = 0;
        t_fourcc type = 0;
        // A nonzero result, such as a cancelled dialog, ends the message with the current page
        // untouched, as do the failures of the path calls below.
        if (open_dialog(name, &path, &type, nullptr, 0) != 0) return;
        char full[MAX_PATH_CHARS] = {0};
        if (path_topathname(path, name, full) != 0) return;
        std::snprintf(name, sizeof name, "%s", full);
    } else {
        std::snprintf(name, sizeof name, "%s", s->s_name);
    }
    char url[MAX_PATH_CHARS] = {0};
    if (locatefile_url(name, url) != 0) return;
    load(x, gensym(url));
}

void jwebBack(t_jweb *x) {
    // There is no view until a browser has been made, so navigation before that does nothing; edit
    // and jwebExecutejavascript guard in the same way.
    if (auto *v = x->parts->client->view()) v->back();
}
void jwebForward(t_jweb *x) {
    if (auto *v = x->parts->client->view()) v->forward();
}
void jwebReload(t_jweb *x) {
    if (auto *v = x->parts->client->view()) v->reload();
}

// Gives the answer twice, through the pointer and as the return value, so a caller may use either;
// a null pointer skips the store.
void *answer(char *out, bool yes) {
    if (out) *out = yes ? 1 : 0;
    return reinterpret_cast<void *>(intptr_t(yes ? 1 : 0));
}
void *jwebCanback(t_jweb *x, char *out) { return answer(out, x->parts->client->canGoBack()); }
void *jwebCanforward(t_jweb *x, char *out) { return answer(out, x->parts->client->canGoForward()); }
void *jwebCanAlways(t_jweb *, char *out) { return answer(out, true); }

void edit(t_jweb *x, EditCommand c) {
    if (auto *v = x->parts->client->view()) v->edit(c);
}
void jwebCut(t_jweb *x) { edit(x, EditCommand::cut); }
void jwebCopy(t_jweb *x) { edit(x, EditCommand::copy); }
void jwebPaste(t_jweb *x) { edit(x, EditCommand::paste); }
void jwebUndo(t_jweb *x) { edit(x, EditCommand::undo); }
void jwebRedo(t_jweb *x) { edit(x, EditCommand::redo); }
void jwebSelectall(t_jweb *x) { edit(x, EditCommand::selectAll); }

void jwebExecutejavascript(t_jweb *x, t_symbol *script) {
    if (auto *v = x->parts->client->view(); v && script) v->runScript(script->s_name);
}

// The message's selector is the key: jwebBindinlet stored an id under it, and the id goes to the
// page with the arguments. If the page bound "freq" to id 3, the message "freq 440" calls back 3
// with 440. A selector nobody bound is dropped silently.
void jwebAnything(t_jweb *x, t_symbol *s, long argc, t_atom *argv) {
    t_atom_long id = 0;
    if (!x->boundinlets || hashtab_lookuplong(x->boundinlets, s, &id) != KERNEL_ERR_NONE) return;
    x->parts->client->sendCallback(long(id), argc, argv);
}

void *jwebBindinlet(t_jweb *x, intptr_t id, t_symbol *s) {
    if (!s) return nullptr;
    if (!x->boundinlets) x->boundinlets = hashtab_new(0);
    if (x->boundinlets) hashtab_storelong(x->boundinlets, s, t_atom_long(id));
    return nullptr;
}

// Two or more atoms leave as a list whatever the first one is. A single atom is sent by its type,
// a symbol as a message without arguments; one of another type, such as an object, sends nothing.
void *jwebV8outlet(t_jweb *x, intptr_t count, t_atom *atoms) {
    if (count <= 0 || !atoms) return nullptr;
    if (count > 1) {
        outlet_list(out(x), nullptr, int16_t(count), atoms);
    } else if (atom_gettype(atoms) == ATOMTYPE_LONG) {
        outlet_int(out(x), atom_getlong(atoms));
    } else if (atom_gettype(atoms) == ATOMTYPE_FLOAT) {
        outlet_float(out(x), atom_getfloat(atoms));
    } else if (atom_gettype(atoms) == ATOMTYPE_SYM) {
        outlet_anything(out(x), atom_getsym(atoms), 0, nullptr);
    }
    return nullptr;
}

void *jwebSendMessage(t_jweb *x, intptr_t id, const char *name, intptr_t count, t_atom *atoms) {
    x->parts->client->sendMessage(long(id), name, long(count), atoms);
    return nullptr;
}

void *jwebUrlcallback(t_jweb *x, const char *scheme, const char *rest) {
    if (!scheme || !rest) return nullptr;
    const WebServices &services = webServices();
    // Tested before the general dispatch and returning either way, so a reference search never
    // reaches schemeDispatch, even when no searchRedirect is installed.
    if (std::string(scheme) == "tessel" && std::string(rest).find("db.refwindowsearch") != std::string::npos) {
        if (services.searchRedirect) services.searchRedirect(&x->box.b_ob, x->url->s_name, rest);
        return nullptr;
    }
    if (services.schemeDispatch) services.schemeDispatch(x->outlet, scheme, rest);
    return nullptr;
}

void *jwebAddresschange(t_jweb *x, const char *address) {
    // Written straight to the field instead of through load, which would make the page load again
    // on each address it reports. As url is a saved attribute reading this field, the box is saved
    // with the address the page has moved to.
    x->url = gensym(address ? address : "");
    t_atom a;
    atom_setsym(&a, x->url);
    outlet_anything(out(x), jsym("url"), 1, &a);
    if (x->owner) object_method(x->owner, jsym("addresschange"));
    return nullptr;
}

void *jwebTitlechange(t_jweb *x, const char *title) {
    x->title = gensym(title ? title : "");
    t_atom a;
    atom_setsym(&a, x->title);
    outlet_anything(out(x), jsym("title"), 1, &a);
    retitle(x);
    return nullptr;
}

void *jwebNothing(t_jweb *) { return nullptr; }

void paintPlaceholder(t_jweb *x, t_object *view) {
    t_jgraphics *g = tessel::box::viewDrawingContext(view);
    if (!g) return;
    t_rect r{};
    // The box has a separate rectangle for each mode; its width and height alone are used, since
    // drawing starts at the box's own corner.
    object_attr_get_rect(&x->box.b_ob, jsym(patcherview_get_presentation(view) ? "presentation_rect" : "patching_rect"),
                         &r);
    jgraphics_rectangle(g, 1, 1, r.width - 2, r.height - 2);
    jgraphics_set_source_rgba(g, 0.8666666746139526, 0.8666666746139526, 0.8666666746139526, 1.0);
    jgraphics_fill_preserve(g);
    t_jfont *font = jfont_create(preferences_uifontname()->s_name, JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_NORMAL, 10);
    t_jtextlayout *layout = jtextlayout_create();
    const long centred = JGRAPHICS_TEXT_JUSTIFICATION_CENTERED;
    const long oneLine = JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS;
    jtextlayout_set(layout, *x->url->s_name ? x->url->s_name : "jweb", font, 0, 10, r.width, 20, centred, oneLine);
    jtextlayout_draw(layout, g);
    jtextlayout_set(layout, x->title->s_name, font, 0, 20, r.width, 30, centred, oneLine);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
}

void *jwebPaint(t_jweb *x, t_object *view) {
    // Visibility is brought up to date on each paint, which is where a change of the lock takes
    // effect. The placeholder is skipped when the surface shows and there is an address; a hidden
    // surface, a missing one or an empty address gets it.
    if (updateVisibility(x, view) && *x->url->s_name) return nullptr;
    paintPlaceholder(x, view);
    return nullptr;
}

void *jwebNewpatcherview(t_jweb *x, t_object *view) {
    // The kind of surface is settled here from rendermode. The view takes ownership, and the box's
    // list keeps a plain pointer that jwebFreepatcherview must remove. Both the view and the list
    // must know the surface before updateVisibility, because surfaceOf consults both.
    auto *s = new WebSurface(x, !x->rendermode);
    object_method(view, jsym("setcontainedcomponent"), x, s);
    x->parts->components.push_back(s);
    updateVisibility(x, view);
    return nullptr;
}

void *jwebFreepatcherview(t_jweb *x, t_object *view) {
    if (WebSurface *s = surfaceOf(view, x)) {
        // The engine's component is detached first, as it must outlive the surface, and the
        // pointer leaves the list so that later searches cannot meet a surface its view has freed.
        s->release();
        auto &c = x->parts->components;
        c.erase(std::remove(c.begin(), c.end(), s), c.end());
    }
    if (view == x->findview) x->findview = nullptr;
    return nullptr;
}

void *jwebVis(t_jweb *x, t_object *view) {
    // Paired with the decrement in jwebInvis; load starts a browser at once while this count is
    // above zero.
    x->viewcount++;
    updateVisibility(x, view);
    // Only an onscreen page sits over the canvas with a find of its own
    // (showfind); an offscreen page is drawn into the canvas, whose find
    // bar keeps searching the patcher.
    if (x->rendermode) {
        object_attr_setobj(view, jsym("findmaster"), x);
        x->findview = view;
    }
    return nullptr;
}

void *jwebInvis(t_jweb *x, t_object *view) {
    if (WebSurface *s = surfaceOf(view, x)) {
        // Hidden and released before placeEngineComponent runs below, so this surface cannot be
        // chosen again and the page moves to another visible surface, if there is one.
        s->setVisible(false);
        s->release();
    }
    x->viewcount--;
    placeEngineComponent(x);
    return nullptr;
}

// Onscreen, the window the box's page shows in, in its patcher's first
// view; offscreen, that view's own window.
void *jwebNativewindow(t_jweb *x, void **out) {
    void *handle = nullptr;
    t_object *patcher = jbox_get_patcher(&x->box.b_ob);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (view && x->rendermode) {
        WebSurface *s = surfaceOf(view, x);
        // The page may be held by a surface of another view, or by none while unlocked; the handle
        // then stays null.
        juce::Component *page = s ? s->held() : nullptr;
        if (juce::ComponentPeer *peer = page ? page->getPeer() : nullptr) handle = peer->getNativeHandle();
    } else if (view) {
        object_method(view, jsym("nativewindow"), &handle);
    }
    if (out) *out = handle;
    return handle;
}

// The view asks with a 32-bit answer.
void *jwebShowfind(t_jweb *x, int32_t *out) {
    if (out) *out = x->rendermode ? 1 : 0;
    return reinterpret_cast<void *>(intptr_t(x->rendermode ? 1 : 0));
}

void *jwebFindnext(t_jweb *x) {
    findText(x, true, true);
    return nullptr;
}
void *jwebFindprev(t_jweb *x) {
    findText(x, false, true);
    return nullptr;
}
void *jwebFindtextchanged(t_jweb *x) {
    if (!x->findview) return nullptr;
    char *text = nullptr;
    object_method(x->findview, jsym("getfindtext"), &text);
    // The text is the box's to free, after string_new has read it. A null text keeps the previous
    // one, which is then searched again.
    if (text) {
        object_free(x->findtext);
        x->findtext = string_new(text);
        sysmem_freeptr(text);
    }
    findText(x, true, false);
    x->findnew = 0;
    return nullptr;
}
void *jwebFindreturn(t_jweb *x) {
    // After jwebFindtextchanged has searched, findnew is 0, so Return passes followUp true and
    // steps to the next match. After stopFinding it is 1, so the first Return searches afresh and
    // the second one steps.
    findText(x, true, !x->findnew);
    x->findnew = 0;
    return nullptr;
}
void *jwebFinddone(t_jweb *x) {
    if (!x->findview) return nullptr;
    object_method(x->findview, jsym("finddoneclicked"));
    stopFinding(x);
    return nullptr;
}
void *jwebFindSelectall(t_jweb *) { return nullptr; }

t_max_err jwebNotify(t_jweb *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return jbox_notify(&x->box, s, msg, sender, data);
}

// The attribute works on the record's memory at the offset, so the type named must match the
// field's width. Without a setter, values are stored there directly; url has one because a new
// address must also be loaded.
void addAttr(t_class *c, const char *name, const char *type, size_t offset, method setter = nullptr, int32_t flags = 0) {
    class_addattr(c, attr_offset_new(name, gensym(type), flags, nullptr, setter, int32_t(offset)));
}

} // namespace

void jweb_initclass() {
    if (jwebClass) return;
    t_class *c = class_new("jweb", reinterpret_cast<method>(jwebNew), reinterpret_cast<method>(jwebFree),
                           int32_t(sizeof(t_jweb)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, JBOX_COLOR);
    addAttr(c, "url", "symbol", offsetof(t_jweb, url), reinterpret_cast<method>(jwebUrlSet));
    class_attr_addattr_format(c, "url", "label", gensym("symbol"), 0, "s", symbol_tr(gensym("Current URL")));
    class_attr_addattr_parse(c, "url", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "url", "basic", gensym("long"), 0, "1");
    addAttr(c, "patcher_title", "char", offsetof(t_jweb, patcher_title));
    class_attr_addattr_parse(c, "patcher_title", "invisible", gensym("long"), 0, "1");
    addAttr(c, "patcher_title_prefix", "symbol", offsetof(t_jweb, patcher_title_prefix));
    class_attr_addattr_parse(c, "patcher_title_prefix", "invisible", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "ignoreclick", "invisible", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 320. 240.");
    addAttr(c, "rendermode", "int32", offsetof(t_jweb, rendermode));
    class_attr_addattr_parse(c, "rendermode", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "rendermode", "style", gensym("symbol"), 0, "enumindex");
    // The order carries meaning: enumindex makes offscreen 0 and onscreen 1, the values that the
    // tests of rendermode rely on.
    class_attr_addattr_format(c, "rendermode", "enumvals", gensym("symbol"), 0, "ss",
                              symbol_tr(gensym("offscreen")), symbol_tr(gensym("onscreen")));
    addAttr(c, "owner", "object", offsetof(t_jweb, owner), nullptr, ATTR_FLAG_USER_NO_GET | ATTR_FLAG_USER_NO_SET);

    // Adds the 0 that must end the variable list of argument types; names added with no types
    // become messages without arguments.
    auto add = [c](auto fn, const char *name, auto... types) {
        class_addmethod(c, reinterpret_cast<method>(fn), name, types..., 0);
    };
    add(jwebRead, "read", ATOMTYPE_DEFSYM);
    add(jwebReadfile, "readfile", ATOMTYPE_DEFSYM);
    add(jwebBack, "back");
    add(jwebForward, "forward");
    add(jwebReload, "reload");
    add(jwebCanback, "canback", ATOMTYPE_CANT);
    add(jwebCanforward, "canforward", ATOMTYPE_CANT);
    for (const char *name : {"cancut", "cancopy", "canpaste", "canselectall"}) add(jwebCanAlways, name, ATOMTYPE_CANT);
    add(jwebCut, "bcut", ATOMTYPE_CANT);
    add(jwebCopy, "bcopy", ATOMTYPE_CANT);
    add(jwebPaste, "bpaste", ATOMTYPE_CANT);
    add(jwebUndo, "bundo", ATOMTYPE_CANT);
    add(jwebRedo, "bredo", ATOMTYPE_CANT);
    add(jwebSelectall, "selectall", ATOMTYPE_CANT);
    add(jwebExecutejavascript, "executejavascript", ATOMTYPE_SYM);
    add(jwebAnything, "anything", ATOMTYPE_GIMME);
    add(jwebBindinlet, "bindinlet", ATOMTYPE_CANT);
    add(jwebV8outlet, "v8_outlet", ATOMTYPE_CANT);
    add(jwebSendMessage, "send_message", ATOMTYPE_CANT);
    add(jwebUrlcallback, "tesselurlcallback", ATOMTYPE_CANT);
    add(jwebAddresschange, "onaddresschange", ATOMTYPE_CANT);
    add(jwebTitlechange, "ontitlechange", ATOMTYPE_CANT);
    add(jwebNothing, "onloadingstatechange", ATOMTYPE_CANT);
    add(jwebPaint, "paint", ATOMTYPE_CANT);
    add(jwebNewpatcherview, "newpatcherview", ATOMTYPE_CANT);
    add(jwebFreepatcherview, "freepatcherview", ATOMTYPE_CANT);
    add(jwebVis, "patcherview_vis", ATOMTYPE_CANT);
    add(jwebInvis, "patcherview_invis", ATOMTYPE_CANT);
    add(jwebNativewindow, "nativewindow", ATOMTYPE_CANT);
    add(jwebShowfind, "showfind", ATOMTYPE_CANT);
    add(jwebFindnext, "findnextclicked", ATOMTYPE_CANT);
    add(jwebFindprev, "findprevclicked", ATOMTYPE_CANT);
    add(jwebFindtextchanged, "findtextchanged", ATOMTYPE_CANT);
    add(jwebFindreturn, "findreturnkeypressed", ATOMTYPE_CANT);
    add(jwebFinddone, "finddoneclicked", ATOMTYPE_CANT);
    add(jwebFindSelectall, "find_enableselectall", ATOMTYPE_CANT);
    add(jwebNotify, "notify", ATOMTYPE_CANT);
    class_register(gensym("box"), c);
    jwebClass = c;
}

// The pointer is borrowed: jwebFree gives up the box's share of the client, so it should not be
// kept beyond the box.
WebClient *jweb_client(t_jweb *x) { return x && x->parts ? x->parts->client.get() : nullptr; }

int jweb_surfacecount(const t_jweb *x) { return x && x->parts ? int(x->parts->components.size()) : 0; }

} // namespace tessel::media::web
