// The font panel object: its targets and client, the chooser's reports
// heard through the global object's attributes and turned into font changes
// of the targets, the client classes' attributes and commands, and the
// recent and favourite font lists.
#include "uikit/font_panel.h"

#include <cmath>
#include <vector>

#include "app/settings_messages.h"
#include "box/box_internal.h"
#include "object/attribute.h"
#include "object/liveness.h"
#include "patcher/style.h"
#include "tessel/app/preferences.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "uikit/editing_services.h"
#include "uikit/font_chooser_window.h"

namespace tessel::uikit {

namespace {

// Keeps one panel object between a font chooser window and the objects whose font it edits.
// Targets come from a client's "fonttarget" attribute or from the "set" message, and a change of
// the active window can replace the client. The chooser's choices arrive in panelNotify as changed
// attributes of the global object, applyChooserAttribute writes them to the targets, and
// fontpanel_update then sends the common font back to the chooser. Targets are held as plain
// pointers, so their liveness is tested before each use of the object. The font lists are loaded
// with the panel and written only by fontpanel_savefontlists.
t_class *panelClass = nullptr;
t_fontpanel *thePanel = nullptr;

constexpr const char *kRecentFontsFile = "recentfonts.tesselfonts";
constexpr const char *kFavoriteFontsFile = "favoritefonts.tesselfonts";
// A read-only attribute.
constexpr int32_t kFontAttrReadOnly = 2;

// The global object is whatever is bound to this symbol and can be null, so callers test it before
// use.
t_object *panelGlobalObject() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

template <class F> method panelMethod(F f) { return reinterpret_cast<method>(f); }

// The preferences folder, or false.
bool fontListFolder(t_pathid *folder) { return preferences_path(nullptr, 0, folder) == KERNEL_ERR_NONE; }

// A missing or unreadable file, or no preferences folder, gives a new dictionary instead of an
// error. The caller owns the result; the panel frees it in panelFree.
t_dictionary *readFontList(const char *file) {
    t_pathid folder = 0;
    t_dictionary *d = nullptr;
    if (fontListFolder(&folder) && dictionary_read(file, folder, &d) == KERNEL_ERR_NONE && d) return d;
    return dictionary_new();
}

void addFontToList(t_dictionary *list, t_symbol *name) {
    // Each name is stored once. Adding a font that is already listed leaves the list as it was, so
    // using it again does not move it to the end.
    if (!list || !name || !*name->s_name || dictionary_hasentry(list, name)) return;
    dictionary_appendsym(list, name, gensym(""));
}

// Frees the block of pointers, not the objects in it. Count goes to 0 with it, so loops over the
// targets never run on a freed block.
void freePanelTargets(t_fontpanel *x) {
    sysmem_freeptr(x->targets);
    x->targets = nullptr;
    x->count = 0;
}

void detachPanelClient(t_fontpanel *x) {
    if (x->client) object_detach_byptr(x, x->client);
    x->client = nullptr;
}

// --- the client's font attributes ---

t_symbol *fontSymOf(t_object *x, const char *name) {
    // The attribute is looked up first, so an object without it yields null here, and 0 in the two
    // functions below, rather than being read.
    return object_attr_get(x, gensym(name)) ? object_attr_getsym(x, gensym(name)) : nullptr;
}
double fontFloatOf(t_object *x, const char *name) {
    return object_attr_get(x, gensym(name)) ? object_attr_getfloat(x, gensym(name)) : 0;
}
t_atom_long fontLongOf(t_object *x, const char *name) {
    return object_attr_get(x, gensym(name)) ? object_attr_getlong(x, gensym(name)) : 0;
}

// --- messages of the panel ---

void *panelNew(t_atom_long count, t_atom *atoms, t_object *client);

void panelFree(t_fontpanel *x) {
    // The lists are freed here without being written, so fontpanel_savefontlists has to run before
    // the panel is freed if additions are to last.
    freePanelTargets(x);
    detachPanelClient(x);
    if (t_object *app = panelGlobalObject()) object_detach_byptr(x, app);
    object_free(x->recentFonts);
    object_free(x->favoriteFonts);
    x->recentFonts = x->favoriteFonts = nullptr;
    // With the pointer cleared, the next fontpanel_get makes a new panel instead of returning the
    // freed one.
    if (thePanel == x) thePanel = nullptr;
}

void panelSet(t_fontpanel *x, t_atom_long count, t_atom *atoms, t_object *client) {
    // The client goes first: a null client empties the targets, which would throw away new ones
    // set before it, and the "matchinspectees" question has to be asked about the old targets.
    // Targets are not read from the client because the caller passes them.
    fontpanel_setclient(x, client, false);
    fontpanel_settargets(x, count, atoms);
    if (count > 0) fontpanel_update(x);
}

void panelShow(t_fontpanel *x) {
    fontChooserOpen(fontpanel_getselectionfont(x));
    // The targets again: the chooser may have taken a moment to come up.
    if (x->client) fontpanel_targetsfromclient(x);
    else if (x->count > 0) fontpanel_update(x);
}

void panelHide(t_fontpanel *) { fontChooserClose(); }

// The chooser's report, as the global object's attribute, set on the
// targets.
void applyChooserAttribute(t_fontpanel *x, t_symbol *name) {
    // Handles only the four chooser attributes; any other attribute of the global object returns
    // before a target is touched. The new value is read back from the global object, since the
    // notification brings just the attribute.
    t_object *app = panelGlobalObject();
    if (!app) return;
    bool changed = false;
    t_atom a;
    if (name == gensym("fontpanelfontname")) {
        t_symbol *font = object_attr_getsym(app, name);
        if (!font || !*font->s_name) return;
        // The font is recorded as recent before the targets are set, so it is listed even when
        // there are no targets or all of them have it already.
        fontpanel_addrecentfont(font);
        atom_setsym(&a, font);
        changed = fontpanel_settargetsattr(x, gensym("fontname"), 1, &a);
    } else if (name == gensym("fontpanelfontsize")) {
        const double size = object_attr_getfloat(app, name);
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // sizes.
        if (!(size > 0)) return;
        atom_setfloat(&a, size);
        changed = fontpanel_settargetsattr(x, gensym("fontsize"), 1, &a);
    } else if (name == gensym("fontpanelfontface")) {
        // No guard here, unlike name and size: 0 is a valid face, plain.
        atom_setlong(&a, object_attr_getlong(app, name));
        changed = fontpanel_settargetsattr(x, gensym("fontface"), 1, &a);
    } else if (name == gensym("fontpanelfontcolor")) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // The colour's atoms are passed on as they are, whatever their number, and under another
        // name: the targets call it "textcolor".
        if (object_attr_getvalueof(app, name, &ac, &av) == KERNEL_ERR_NONE && av)
            changed = fontpanel_settargetsattr(x, gensym("textcolor"), ac, av);
        sysmem_freeptr(av);
    } else {
        return;
    }
    if (!changed) return;
    // Every live target is told, also those that already had the value and were left out of the
    // change.
    for (t_atom_long i = 0; i < x->count; ++i)
        if (x->targets[i] && object::isLiveObject(x->targets[i]))
            object_method(x->targets[i], gensym("fontinfochanged"));
    // The chooser shows what the targets hold now (a part chosen for all of
    // them is no longer mixed).
    fontpanel_update(x);
}

t_max_err panelNotify(t_fontpanel *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    auto *from = static_cast<t_object *>(sender);
    if (msg == gensym("free")) {
        // Whichever object goes, the panel lets go of its client and targets.
        detachPanelClient(x);
        // Targets can belong to the object that is going, so the pointers are dropped at once. The
        // chooser is not updated and goes on showing the last font.
        freePanelTargets(x);
        return KERNEL_ERR_NONE;
    }
    // Changes of the global object are the chooser's reports, the active window or the end of the
    // run. They are finished within this block, so the client tests below see only other senders.
    if (msg == gensym("attr_modified") && from && from == panelGlobalObject()) {
        t_symbol *name = data ? object::attributeName(static_cast<t_object *>(data)) : nullptr;
        if (!name) return KERNEL_ERR_NONE;
        if (name == gensym("activewindow")) {
            t_object *window = static_cast<t_object *>(object_attr_getobj(from, name));
            // Without an active window assoc stays null, and fontpanel_setclient then drops both
            // client and targets.
            t_object *assoc = window ? static_cast<t_object *>(object_method(window, gensym("getassoc"))) : nullptr;
            fontpanel_setclient(x, assoc, true);
        } else if (name == gensym("quitting")) {
            if (object_attr_getlong(from, name)) fontChooserClose();
        } else {
            applyChooserAttribute(x, name);
        }
        return KERNEL_ERR_NONE;
    }
    // From here on only the present client counts. A late message of an earlier client is ignored.
    if (!from || from != x->client) return KERNEL_ERR_NONE;
    if (msg == gensym("startdrag")) {
        // While the client drags, its attribute changes are skipped, so the targets are not read
        // again for each step of the selection. They are read once at "enddrag".
        x->dragging = true;
    } else if (msg == gensym("enddrag")) {
        x->dragging = false;
        fontpanel_targetsfromclient(x);
    } else if (msg == gensym("attr_modified") && !x->dragging && data) {
        t_symbol *name = object::attributeName(static_cast<t_object *>(data));
        if (name == gensym("fonttarget") || name == gensym("selectedboxes") || name == gensym("editbox"))
            fontpanel_targetsfromclient(x);
    }
    return KERNEL_ERR_NONE;
}

void *panelNew(t_atom_long count, t_atom *atoms, t_object *client) {
    auto *x = static_cast<t_fontpanel *>(object_alloc(panelClass));
    if (!x) return nullptr;
    // The fields need values before fontpanel_settargets, which begins by freeing whatever targets
    // points to.
    x->targets = nullptr;
    x->count = 0;
    x->client = nullptr;
    x->dragging = false;
    fontpanel_settargets(x, count, atoms);
    // This attachment is what brings the chooser's reports to panelNotify.
    if (t_object *app = panelGlobalObject()) object_attach_byptr(x, app);
    x->recentFonts = readFontList(kRecentFontsFile);
    x->favoriteFonts = readFontList(kFavoriteFontsFile);
    // The favourites named before the panel was made.
    for (t_symbol *font : app::favouriteFonts()) addFontToList(x->favoriteFonts, font);
    if (client) fontpanel_setclient(x, client, false);
    return x;
}

// --- the client classes' attributes and commands ---

t_max_err getFonttargetSelf(t_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    // The getter returns one newly allocated atom, which the reader of the attribute frees, as
    // showFontPanelCommand does.
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    atom_setobj(*av, x);
    *ac = 1;
    return KERNEL_ERR_NONE;
}

t_max_err getIsClientWindow(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(*av, 1);
    *ac = 1;
    return KERNEL_ERR_NONE;
}

void *showFontPanelCommand(t_object *x, t_symbol *, void *, void *, void *) {
    t_fontpanel *panel = fontpanel_get();
    if (!panel) return nullptr;
    // Both start empty, so if the attribute cannot be read the panel is set with no targets.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, gensym("fonttarget"), &ac, &av);
    object_method(panel, gensym("set"), ac, av, x);
    // The atoms can go now because fontpanel_settargets copied the object pointers out of them.
    sysmem_freeptr(av);
    object_method(panel, gensym("show"));
    return reinterpret_cast<void *>(1);
}

void *hideFontPanelCommand(t_object *, t_symbol *, void *, void *, void *) {
    if (t_fontpanel *panel = fontpanel_get()) object_method(panel, gensym("hide"));
    return reinterpret_cast<void *>(1);
}

// The commands are enabled in every state, also when the chooser is already open or closed.
t_atom_long fontCommandEnabled(t_object *, t_symbol *) { return 1; }

} // namespace

void fontpanel_initclass() {
    // Calling this again does nothing, and after a failed class_new a later call tries again.
    if (panelClass) return;
    t_class *c = class_new("fontpanel", panelMethod(panelNew), panelMethod(panelFree), int32_t(sizeof(t_fontpanel)),
                           nullptr, ATOMTYPE_CANT, 0);
    if (!c) return;
    // "set" and "notify" take raw C arguments, a count with a pointer or a sender, so
    // ATOMTYPE_CANT keeps them from being sent as ordinary typed messages.
    class_addmethod(c, panelMethod(panelSet), "set", ATOMTYPE_CANT, 0);
    class_addmethod(c, panelMethod(panelShow), "show", 0);
    class_addmethod(c, panelMethod(panelHide), "hide", 0);
    class_addmethod(c, panelMethod(panelNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    panelClass = c;
}

// Returns null when the class or the object could not be made, so callers test the result; the
// next call tries again.
t_fontpanel *fontpanel_get() {
    if (!thePanel) {
        fontpanel_initclass();
        if (panelClass) thePanel = static_cast<t_fontpanel *>(panelNew(0, nullptr, nullptr));
    }
    return thePanel;
}

bool fontpanel_isopen() { return fontChooserIsOpen(); }

void fontpanel_close() { fontChooserClose(); }

void fontpanel_settargets(t_fontpanel *x, t_atom_long count, t_atom *atoms) {
    if (!x) return;
    freePanelTargets(x);
    // The old targets are gone by now, so a count of 0 or null atoms is the way to clear them. If
    // the allocation below fails, count is still 0 and agrees with the null block.
    if (count <= 0 || !atoms) return;
    x->targets = reinterpret_cast<t_object **>(sysmem_newptrclear(sizeof(t_object *) * uint64_t(count)));
    if (!x->targets) return;
    x->count = count;
    // Atoms that are not objects keep their place as null: object a, the number 5 and object b
    // give a, null, b with a count of 3.
    for (t_atom_long i = 0; i < count; ++i)
        x->targets[i] = atoms[i].a_type == ATOMTYPE_OBJ ? static_cast<t_object *>(atom_getobj(atoms + i)) : nullptr;
}

void fontpanel_targetsfromclient(t_fontpanel *x) {
    if (!x || !x->client) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // A client that gives no value leaves ac at 0, which empties the targets. The chooser is
    // updated only when there are some, so it keeps its last font otherwise.
    object_attr_getvalueof(x->client, gensym("fonttarget"), &ac, &av);
    fontpanel_settargets(x, ac, av);
    sysmem_freeptr(av);
    if (x->count > 0) fontpanel_update(x);
}

void fontpanel_setclient(t_fontpanel *x, t_object *client, bool readTargets) {
    if (!x) return;
    if (x->client) {
        // Naming the present client again changes nothing, so it is not attached a second time.
        if (client == x->client) return;
        // An inspector that shows these very targets keeps the client.
        if (client) {
            t_object *owner = object_attr_get(client, gensym("owner"))
                                  ? static_cast<t_object *>(object_attr_getobj(client, gensym("owner")))
                                  : nullptr;
            if (owner && zgetfn(owner, gensym("matchinspectees")) &&
                object_method(owner, gensym("matchinspectees"), x->count, x->targets))
                return;
        }
        detachPanelClient(x);
    }
    // Clearing the client clears the targets too. A client refused by the test below leaves the
    // targets alone, though the former client is already detached.
    if (!client) {
        freePanelTargets(x);
        return;
    }
    const bool isClient = object_classname(client) == gensym("patcherview") ||
                          (object_attr_get(client, gensym("fontpanel_isclientwindow")) &&
                           object_attr_getlong(client, gensym("fontpanel_isclientwindow")));
    if (!isClient) return;
    x->client = client;
    // Attached so that its "free", drag and "attr_modified" messages reach panelNotify. The client
    // has to be registered in "nobox" for this.
    object_attach_byptr_register(x, client, gensym("nobox"));
    if (readTargets) fontpanel_targetsfromclient(x);
}

SelectionFont fontpanel_getselectionfont(t_fontpanel *x) {
    SelectionFont f;
    // A target freed since it was given counts as none.
    auto live = [](t_object *o) { return o && object::isLiveObject(o); };
    // The first target decides: when it is null or freed the default font is returned, even if
    // later targets are alive.
    if (!x || x->count < 1 || !live(x->targets[0])) return f;
    t_object *first = x->targets[0];
    fontpanel_getclientfont(first, &f.name, &f.size, &f.face);
    // Both attributes count as 0 where missing, so a patcher box without them is not taken for
    // fixed pitch.
    f.fixedPitch = fontLongOf(first, "fontpanel_isclientwindow") && fontLongOf(first, "fontpanel_isfixedwidth");
    // Stops once all three parts differ, as nothing more can be learnt. If the first target is 12
    // plain and the second 14 bold of the same font, mixed is 2 | 4 = 6; a third with another name
    // makes it 7.
    for (t_atom_long i = 1; i < x->count && f.mixed != kMixedAll; ++i) {
        if (!live(x->targets[i])) continue;
        t_symbol *name = nullptr;
        double size = 0;
        t_atom_long face = 0;
        fontpanel_getclientfont(x->targets[i], &name, &size, &face);
        if (name != f.name) f.mixed |= kMixedName;
        if (face != f.face) f.mixed |= kMixedFace;
        if (size != f.size) f.mixed |= kMixedSize;
    }
    return f;
}

void fontpanel_update(t_fontpanel *x) {
    // With the chooser closed this does nothing, so callers need not test for it.
    if (x && fontChooserIsOpen()) fontChooserUpdate(fontpanel_getselectionfont(x));
}

bool fontpanel_settargetsattr(t_fontpanel *x, t_symbol *attr, t_atom_long count, t_atom *atoms) {
    if (!x || !attr || x->count < 1) return false;
    t_object *first = x->targets[0];
    t_jbox *firstBox = first && object::isLiveObject(first) ? box::asBox(first) : nullptr;
    // The controller of the first target's patcher is used for the whole list. Without a box, a
    // patcher or a full set of editing functions, the loop at the end sets each target directly.
    t_object *controller = firstBox && firstBox->b_patcher ? jpatcher_get_controller(firstBox->b_patcher) : nullptr;
    const EditingServices &editing = editingServices();
    if (controller && editing.beginTransaction && editing.setAttrForObjects && editing.endTransaction) {
        // Only the boxes whose value differs: one undoable step for them.
        std::vector<t_atom> differing;
        for (t_atom_long i = 0; i < x->count; ++i) {
            t_object *o = x->targets[i];
            if (!o || !object::isLiveObject(o) || !patcher::object_attr_valuediffers(o, attr, count, atoms)) continue;
            t_atom a;
            atom_setobj(&a, o);
            differing.push_back(a);
        }
        // Leaving before beginTransaction avoids an empty undo step when every box already has the
        // value.
        if (differing.empty()) return false;
        editing.beginTransaction(controller, "changefont");
        editing.setAttrForObjects(controller, t_atom_long(differing.size()), differing.data(), attr, -1, count, atoms);
        editing.endTransaction(controller);
        return true;
    }
    // On this path values are not compared, so true means that a live target was set, not that its
    // value was different.
    bool any = false;
    for (t_atom_long i = 0; i < x->count; ++i) {
        t_object *o = x->targets[i];
        if (!o || !object::isLiveObject(o)) continue;
        object_attr_setvalueof(o, attr, count, atoms);
        any = true;
    }
    return any;
}

// Asking for a list makes the panel when there is none yet, and so reads both list files.
t_dictionary *fontpanel_getrecentfonts() {
    t_fontpanel *x = fontpanel_get();
    return x ? x->recentFonts : nullptr;
}

t_dictionary *fontpanel_getfavoritefonts() {
    t_fontpanel *x = fontpanel_get();
    return x ? x->favoriteFonts : nullptr;
}

void fontpanel_addrecentfont(t_symbol *name) { addFontToList(fontpanel_getrecentfonts(), name); }

void fontpanel_addfavoritefont(t_symbol *name) { addFontToList(fontpanel_getfavoritefonts(), name); }

void fontpanel_savefontlists() {
    // Nothing to write when no panel was ever made.
    if (!thePanel) return;
    t_pathid folder = 0;
    if (!fontListFolder(&folder)) return;
    if (thePanel->recentFonts) dictionary_write(thePanel->recentFonts, kRecentFontsFile, folder);
    if (thePanel->favoriteFonts) dictionary_write(thePanel->favoriteFonts, kFavoriteFontsFile, folder);
}

void fontpanel_setclientfont(t_object *x, t_symbol *name, double size, t_atom_long face) {
    if (!x) return;
    // A null name is stored as the empty symbol, so the attribute always gets a symbol.
    object_attr_setsym(x, gensym("fontname"), name ? name : gensym(""));
    object_attr_setfloat(x, gensym("fontsize"), size);
    object_attr_setlong(x, gensym("fontface"), face);
    t_fontpanel *panel = fontpanel_get();
    // The chooser follows only when x is the sole target. With several targets it is left as it
    // is.
    if (panel && panel->count == 1 && panel->targets[0] == x) fontpanel_update(panel);
}

// Each output pointer may be null when that part is not wanted. A null object or a missing
// attribute gives null or 0.
void fontpanel_getclientfont(t_object *x, t_symbol **name, double *size, t_atom_long *face) {
    if (name) *name = x ? fontSymOf(x, "fontname") : nullptr;
    if (size) *size = x ? fontFloatOf(x, "fontsize") : 0;
    if (face) *face = x ? fontLongOf(x, "fontface") : 0;
}

void fontpanel_class_addcommands(t_class *c, method handler) {
    if (!c) return;
    class_addcommand(c, panelMethod(showFontPanelCommand), panelMethod(fontCommandEnabled), handler, "showfontpanel");
    class_addcommand(c, panelMethod(hideFontPanelCommand), panelMethod(fontCommandEnabled), handler, "hidefontpanel");
}

void fontpanel_class_addattributes(t_class *c) {
    if (!c) return;
    // Neither attribute has a setter, which goes with the read-only flag.
    class_addattr(
        c, attribute_new("fonttarget", gensym("object"), kFontAttrReadOnly, panelMethod(getFonttargetSelf), nullptr));
    class_addattr(c, attribute_new("fontpanel_isclientwindow", gensym("char"), kFontAttrReadOnly,
                                   panelMethod(getIsClientWindow), nullptr));
    // A null handler is passed for classes that use these attributes; one with its own command
    // dispatcher calls fontpanel_class_addcommands itself.
    fontpanel_class_addcommands(c, nullptr);
}

} // namespace tessel::uikit
