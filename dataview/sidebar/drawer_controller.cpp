// The drawer controller: which patcher view the sidebar of a window shows.
// Each tab's view is made by its owner (found by class name, or through the
// sidebar services for the inspector, the console and the lessons) the
// first time it is shown; the snapshot sidebar is made anew on every show,
// since its target follows the selection of that moment. The patcher's
// associated object may take a tab click for itself ("drawertabclicked").
// The controller lives as long as its patcher view: it frees itself when
// the view goes.
#include "dataview/sidebar/drawer_controller.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "object/liveness.h"
#include "object/method_cast.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"

namespace tessel::dataview {

namespace {

// Switches the sidebar of one patcher view between six tabs and holds the views those tabs show. A
// tab click reaches drawercontroller_tabclicked, which offers it to the patcher's associated
// object and then picks a show function; that function finds or builds a view, and most hand it to
// drawercontroller_opendrawer for the patcher view to display. Controllers arrive as plain objects
// and go through asController, so a null, dead or foreign one is never cast. Attachments to the
// patcher view, the active view and the snapshot sidebar bring "free" notices to controllerNotify,
// which clears the matching pointers. The default width is static and shared between controllers.
struct t_drawercontroller {
    t_object ob;
    t_object *view;          // the owning patcher view (attached)
    t_object *explorerview;  // owned
    t_object *consoleview;   // owned
    t_object *inspectorview; // the inspector's
    t_object *referenceview; // owned
    t_object *lessonsview;   // the lesson browser's
    t_object *snapshotsview; // owned through its snapshot sidebar
    t_object *activeview;    // attached
    t_symbol *activeviewname;
    t_atom_long drawerwidth;
    t_object *snapshotwindow; // the snapshot sidebar whose view is shown
};

// The values index both kTabNames and s_tabs, so a new tab needs its name at the same position;
// kTabs stays last because it serves as the count.
enum Tab { kExplorer, kInspector, kReference, kTessel, kLessons, kSnapshots, kTabs };
const char *const kTabNames[kTabs] = {"Explorer", "Inspector", "Reference", "Tessel", "Lessons", "Snapshots"};

t_class *s_class = nullptr;
// Filled by drawercontroller_initclass through gensym_tr. Clicks are recognised by comparing
// symbol pointers with these, so a caller has to pass the translated symbol, not the English text.
t_symbol *s_tabs[kTabs] = {};
// Used when a view imposes no width of its own. The drawerwidth attribute and the preference both
// write it, so a change made through one controller is what the others read next.
t_atom_long s_defaultWidth = 400;
uint8_t s_newPatcherShowsDrawer = 1, s_helpPatcherShowsDrawer = 1;

t_symbol *sym(const char *s) { return gensym(s); }

// Liveness is checked before the class is read, since asking a freed pointer for its class would
// touch dead memory. Until the class is registered the result is null for any object.
t_drawercontroller *asController(t_object *o) {
    return o && s_class && object::isLiveObject(o) && object_class(o) == s_class
               ? reinterpret_cast<t_drawercontroller *>(o)
               : nullptr;
}

bool live(t_object *o) { return o && object::isLiveObject(o); }

// Packs the first character into the top byte, so "JSON" becomes 0x4A534F4E. The parameter is an
// array of exactly five characters, four plus the terminator, so a literal of another length does
// not compile.
constexpr t_fourcc fourcc(const char (&c)[5]) {
    return t_fourcc(uint8_t(c[0])) << 24 | t_fourcc(uint8_t(c[1])) << 16 | t_fourcc(uint8_t(c[2])) << 8 |
           t_fourcc(uint8_t(c[3]));
}

// The method_false stub counts as absent just as null does, so it is not mistaken for a handler. A
// null object gives false, which lets callers pass an unchecked pointer.
bool hasRealMethod(t_object *o, const char *name) {
    method m = o ? object_getmethod(o, sym(name)) : nullptr;
    return m && m != reinterpret_cast<method>(method_false);
}

// A tab's view goes: by its own "close" when it has one, else freed.
void closeView(t_object *&view) {
    // The view parameter is a reference to the caller's field. Clearing it before the view goes
    // means that code run during the close or the free finds null there, not a dying object.
    t_object *v = view;
    view = nullptr;
    if (!live(v)) return;
    if (hasRealMethod(v, "close")) object_method(v, sym("close"));
    else object_free(v);
}

t_object *patcherOf(t_drawercontroller *x) { return live(x->view) ? patcherview_get_patcher(x->view) : nullptr; }

t_object *assocOf(t_drawercontroller *x) {
    t_object *p = patcherOf(x);
    t_object *assoc = nullptr;
    // The answer is written through the pointer, so assoc stays null when the patcher does not
    // respond.
    if (p) object_method(p, sym("getassoc"), &assoc);
    return live(assoc) ? assoc : nullptr;
}

// The tab in front is the one whose selection the sidebar acts on. The fallback is the
// controller's own view, which may be null or dead, so callers still have to check the result.
t_object *currentTabView(t_drawercontroller *x) {
    t_object *current = nullptr;
    if (live(x->view)) object_method(x->view, sym("currenttabpatcherview"), &current);
    return live(current) ? current : x->view;
}

// The selected boxes of a view (copied; the caller frees the atoms).
t_atom_long selectionOf(t_object *view, t_atom **atoms) {
    t_atom_long n = 0;
    *atoms = nullptr;
    // A failed read forces the count to 0, so callers can go by the count alone. They pass the
    // atoms to sysmem_freeptr in either case.
    if (!live(view) || object_attr_getvalueof(view, sym("selectedboxes"), &n, atoms) != KERNEL_ERR_NONE) n = 0;
    return n;
}

// Looks at the first atom alone, however many boxes are selected. A box without an object stands
// for itself, so the result can be either kind.
t_object *firstSelectedObject(t_atom_long n, t_atom *atoms) {
    if (n < 1 || !atoms || atom_gettype(atoms) != ATOMTYPE_OBJ) return nullptr;
    t_object *box = static_cast<t_object *>(atom_getobj(atoms));
    t_object *o = box ? jbox_get_object(box) : nullptr;
    return o ? o : box;
}

void setActiveName(t_drawercontroller *x, t_symbol *name) { x->activeviewname = name; }

// --- attributes ---

t_max_err activeviewSet(t_drawercontroller *x, t_object *, t_atom_long ac, t_atom *av) {
    // The old attachment has to go while the field still names the old view; otherwise the
    // controller would keep receiving notices from a view it no longer tracks.
    if (x->activeview && live(x->activeview)) object_detach_byptr(x, x->activeview);
    // An empty list or an atom of another type clears the active view and is not treated as an
    // error.
    x->activeview = ac > 0 && av && atom_gettype(av) == ATOMTYPE_OBJ ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    if (x->activeview) {
        object_attach_byptr_register(x, x->activeview, sym("nobox"));
        // A view that carries its own name replaces the recorded tab name; a missing or empty one
        // leaves activeviewname as the show function set it.
        if (object_attr_get(x->activeview, sym("drawerviewname")))
            if (t_symbol *name = object_attr_getsym(x->activeview, sym("drawerviewname")); name && *name->s_name)
                x->activeviewname = name;
    }
    return KERNEL_ERR_NONE;
}

t_max_err tabsGet(t_drawercontroller *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    if (t_object *assoc = assocOf(x); assoc && object_attr_get(assoc, sym("drawertabs"))) {
        // An array brought by the caller is released and the outputs are zeroed, so the associated
        // object allocates a list of whatever length it needs.
        sysmem_freeptr(*av);
        *av = nullptr;
        *ac = 0;
        if (object_attr_getvalueof(assoc, sym("drawertabs"), ac, av) == KERNEL_ERR_NONE) return KERNEL_ERR_NONE;
    }
    // Reached when there is no associated object, when it has no such attribute, or when its
    // getter failed. The built-in tabs are then listed in enum order.
    char alloc = 0;
    if (atom_alloc_array(kTabs, ac, av, &alloc) != KERNEL_ERR_NONE || !*av) return KERNEL_ERR_OUT_OF_MEM;
    for (int i = 0; i < kTabs; ++i) atom_setsym(*av + i, s_tabs[i]);
    *ac = kTabs;
    return KERNEL_ERR_NONE;
}

// A width the view imposes, else the default every window shares.
t_atom_long imposedWidth(t_drawercontroller *x) {
    // Zero means that nothing is imposed: a dead view, a view without the attribute and a view
    // whose value is 0 look the same to the getter and the setter.
    return live(x->view) && object_attr_get(x->view, sym("drawerwidth")) ? object_attr_getlong(x->view, sym("drawerwidth"))
                                                                          : 0;
}

t_max_err drawerwidthGet(t_drawercontroller *x, t_object *, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE || !*av) return KERNEL_ERR_OUT_OF_MEM;
    const t_atom_long imposed = imposedWidth(x);
    // With an imposed 300 and a shared 400 this yields 300; with 0 imposed it yields 400.
    atom_setlong(*av, imposed ? imposed : s_defaultWidth);
    *ac = 1;
    return KERNEL_ERR_NONE;
}

t_max_err drawerwidthSet(t_drawercontroller *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    // While the view imposes a width the new value is dropped, though the call still succeeds, so
    // resizing such a window does not alter the default of the others.
    if (imposedWidth(x) == 0) s_defaultWidth = atom_getlong(av);
    return KERNEL_ERR_NONE;
}

// Reports the shared default even when some view imposes its own width, so an imposed width never
// ends up in the preferences.
t_max_err preferenceWidthGet(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE || !*av) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(*av, s_defaultWidth);
    *ac = 1;
    return KERNEL_ERR_NONE;
}

t_max_err preferenceWidthSet(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    if (ac > 0 && av) s_defaultWidth = atom_getlong(av);
    return KERNEL_ERR_NONE;
}

// --- the object ---

void *controllerNew(t_object *view) {
    auto *x = static_cast<t_drawercontroller *>(object_alloc(s_class));
    if (!x) return nullptr;
    x->view = view;
    x->activeviewname = sym("");
    // This attachment brings the "free" notice on which the controller frees itself. A controller
    // made without a view gets no such notice, and its maker has to free it.
    if (view) object_attach_byptr_register(x, view, sym("nobox"));
    return x;
}

// The attachments are dropped before any view is closed, so closing one that is also the active
// view sends no notice to a controller being torn down. The inspector's and the lessons' views are
// left alone because the services own them.
void controllerFree(t_drawercontroller *x) {
    if (x->activeview && live(x->activeview)) object_detach_byptr(x, x->activeview);
    x->activeview = nullptr;
    if (x->view && live(x->view)) object_detach_byptr(x, x->view);
    x->view = nullptr;
    closeView(x->explorerview);
    closeView(x->consoleview);
    closeView(x->referenceview);
    // This view belongs to the snapshot sidebar and goes with it, so the pointer is just forgotten
    // and the sidebar object is what gets freed.
    x->snapshotsview = nullptr;
    if (live(x->snapshotwindow)) object_free(x->snapshotwindow);
    x->snapshotwindow = nullptr;
}

t_max_err controllerNotify(t_drawercontroller *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    if (msg != sym("free")) return KERNEL_ERR_NONE;
    // One object may fill more than one role, for example active view and snapshot view, so each
    // field is tested separately and not in an else chain.
    if (sender == x->activeview) x->activeview = nullptr;
    if (sender == x->snapshotsview) x->snapshotsview = nullptr;
    if (sender == x->snapshotwindow) x->snapshotwindow = nullptr;
    // This test comes last because x no longer exists after object_free. Clearing x->view first
    // makes controllerFree skip the detach from a view that is already going.
    if (sender && sender == x->view) {
        x->view = nullptr;
        object_free(x);
    }
    return KERNEL_ERR_NONE;
}

void *clicktabMessage(t_drawercontroller *x) {
    drawercontroller_tabclicked(&x->ob, drawercontroller_currenttab(&x->ob));
    return nullptr;
}

void *showdrawerMessage(t_drawercontroller *x) {
    drawercontroller_showreference(&x->ob, 1);
    return nullptr;
}

void *showconsoleMessage(t_drawercontroller *x, t_atom_long inSidebar) {
    drawercontroller_showconsole(&x->ob, inSidebar);
    return nullptr;
}

void *tabclickedMessage(t_drawercontroller *x, t_symbol *name) {
    drawercontroller_tabclicked(&x->ob, name);
    return nullptr;
}

} // namespace

// The static is built on the first call, so services can be installed at any point of start-up.
// Entries begin as null, and the show functions test an entry before calling it.
SidebarServices &sidebarServices() {
    static SidebarServices services;
    return services;
}

t_atom_long drawercontroller_defaultwidth() { return s_defaultWidth; }

void drawercontroller_initclass() {
    // drawercontroller_new runs this for every controller, so later calls must not register the
    // class or define the preferences again.
    if (s_class) return;
    t_class *c = class_new("drawercontroller", M(controllerNew), M(controllerFree), int32_t(sizeof(t_drawercontroller)),
                           nullptr, ATOMTYPE_CANT, 0);
    class_addmethod(c, M(controllerNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(clicktabMessage), "clicktab", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(showdrawerMessage), "showdrawer", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(showconsoleMessage), "showconsole", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(tabclickedMessage), "tabclicked", ATOMTYPE_CANT, 0);
    class_addattr(c, attr_offset_new("activeview", sym("object"), 0, nullptr, M(activeviewSet),
                                     int32_t(offsetof(t_drawercontroller, activeview))));
    class_addattr(c, attr_offset_new("activeviewname", sym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_drawercontroller, activeviewname))));
    // No field lies behind this attribute: tabsGet builds the list on each read, and the flags
    // refuse writes.
    class_addattr(c, attribute_new("tabs", sym("atom"), ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET, M(tabsGet), nullptr));
    class_addattr(c, attr_offset_new("drawerwidth", sym("long"), 0, M(drawerwidthGet), M(drawerwidthSet),
                                     int32_t(offsetof(t_drawercontroller, drawerwidth))));
    class_register(sym("nobox"), c);
    s_class = c;
    for (int i = 0; i < kTabs; ++i) s_tabs[i] = gensym_tr(kTabNames[i]);
    // The two switches are kept for the preferences file and whoever
    // reads them by name.
    if (t_object *app = static_cast<t_object *>(sym("tessel")->s_thing); !app || !object_attr_get(app, sym("newpatchershowsdrawer")))
        preferences_defineoption("newpatchershowsdrawer", "New Patcher Shows Sidebar", "Interface",
                                 &s_newPatcherShowsDrawer, nullptr, PREFERENCE_INVISIBLE);
    if (t_object *app = static_cast<t_object *>(sym("tessel")->s_thing); !app || !object_attr_get(app, sym("helppatchershowsdrawer")))
        preferences_defineoption("helppatchershowsdrawer", "Help Patcher Shows Sidebar", "Interface",
                                 &s_helpPatcherShowsDrawer, nullptr, PREFERENCE_INVISIBLE);
    // The accessors take the place of a storage pointer, so the preference and the controllers
    // work on the same s_defaultWidth.
    preferences_define("drawerwidth", "long", "Patcher Drawer Width", nullptr, "Drawer", 0, M(preferenceWidthGet),
                       M(preferenceWidthSet), PREFERENCE_INVISIBLE);
}

t_object *drawercontroller_new(t_object *view) {
    drawercontroller_initclass();
    return static_cast<t_object *>(object_new(sym("nobox"), sym("drawercontroller"), view));
}

// The view to show is not tested here, so callers check it first. Nothing happens once the
// controller's own view is gone.
void drawercontroller_opendrawer(t_object *controller, t_object *view) {
    t_drawercontroller *x = asController(controller);
    if (x && live(x->view)) object_method(x->view, sym("opendrawerwithpatcherview"), view);
}

void drawercontroller_tabclicked(t_object *controller, t_symbol *name) {
    t_drawercontroller *x = asController(controller);
    if (!x || !name) return;
    if (t_object *assoc = assocOf(x)) {
        // The name is recorded before the object is asked, because a handled click returns before
        // a show function could record it. An object that leaves handled at 0 lets the built-in
        // tab open as usual.
        setActiveName(x, name);
        t_atom_long handled = 0;
        if (hasRealMethod(assoc, "drawertabclicked"))
            object_method(assoc, sym("drawertabclicked"), x->view, name, &handled);
        if (handled) return;
    }
    // A custom tab list may hold names that match none of these; such a click opens nothing here
    // unless the associated object handled it.
    if (name == s_tabs[kExplorer]) drawercontroller_showexplorer(controller, 0, 0);
    else if (name == s_tabs[kInspector]) drawercontroller_showinspector(controller, 1, 0);
    else if (name == s_tabs[kReference]) drawercontroller_showreference(controller, 1);
    else if (name == s_tabs[kTessel]) drawercontroller_showconsole(controller, 1);
    else if (name == s_tabs[kLessons]) drawercontroller_showlessons(controller, 1);
    else if (name == s_tabs[kSnapshots]) drawercontroller_showsnapshots(controller, 1);
}

t_symbol *drawercontroller_currenttab(t_object *controller) {
    t_drawercontroller *x = asController(controller);
    if (!x || !live(x->view)) return s_tabs[kTessel];
    method enabler = nullptr;
    if (object_getenabler(x->view, sym("dialog"), &enabler) != KERNEL_ERR_NONE || !enabler) return s_tabs[kTessel];
    // The enabler comes back as a generic method pointer and has to be cast to its real signature,
    // object and message name in, integer out, before the call. A nonzero answer selects the
    // Inspector tab.
    const auto on = reinterpret_cast<t_atom_long (*)(t_object *, t_symbol *)>(enabler)(x->view, sym("dialog"));
    return on ? s_tabs[kInspector] : s_tabs[kTessel];
}

void drawercontroller_showexplorer(t_object *controller, double px, double py) {
    t_drawercontroller *x = asController(controller);
    if (!x) return;
    setActiveName(x, s_tabs[kExplorer]);
    t_object *explorer = nullptr;
    if (!live(x->explorerview)) {
        explorer = static_cast<t_object *>(object_new_typed(sym("box"), sym("explorer"), 0, nullptr));
        if (!explorer) return;
        x->explorerview = static_cast<t_object *>(object_method(explorer, sym("show"), reinterpret_cast<void *>(1)));
        object_attr_setobj(explorer, sym("ownerpatcherview"), x->view);
    } else {
        // Only the explorer's view is kept in the controller, so on later shows the explorer
        // object is reached again through the view's owner.
        explorer = static_cast<t_object *>(object_attr_getobj(x->explorerview, sym("owner")));
    }
    // The target is set on every show, so a reused explorer also gets the current view and point.
    if (explorer && live(x->view)) {
        t_pt point{px, py};
        object_method(explorer, sym("settarget"), x->view, &point);
    }
    if (x->explorerview) drawercontroller_opendrawer(controller, x->explorerview);
}

void drawercontroller_showinspector(t_object *controller, t_atom_long flag, t_atom_long editName) {
    t_drawercontroller *x = asController(controller);
    if (!x) return;
    // With flag 0 the inspector is shown without changing the recorded tab name.
    if (flag) setActiveName(x, s_tabs[kInspector]);
    if (!sidebarServices().showInspector || !live(x->view)) return;
    t_atom *atoms = nullptr;
    const t_atom_long n = selectionOf(currentTabView(x), &atoms);
    // The service puts its view into the sidebar itself, so no drawercontroller_opendrawer call
    // follows. The atoms are freed right afterwards, so the service must copy any it wants to
    // keep.
    x->inspectorview = sidebarServices().showInspector(currentTabView(x), n, atoms, flag, editName);
    sysmem_freeptr(atoms);
}

void drawercontroller_showreference(t_object *controller, t_atom_long flag) {
    t_drawercontroller *x = asController(controller);
    if (!x) return;
    t_atom *atoms = nullptr;
    const t_atom_long n = selectionOf(currentTabView(x), &atoms);
    t_object *subject = n > 0 ? firstSelectedObject(n, atoms) : nullptr;
    // Freeing the array leaves subject usable, since the atoms merely held a pointer to the
    // object.
    sysmem_freeptr(atoms);
    std::string name;
    if (!subject) {
        t_object *p = patcherOf(x);
        t_symbol *file = p ? jpatcher_get_filename(p) : nullptr;
        char buffer[MAX_PATH_CHARS] = "";
        std::snprintf(buffer, 512, "%s", file ? file->s_name : "");
        const t_fourcc types[] = {fourcc("JSON"), fourcc("tsxb"), fourcc("TEXT"), fourcc("KytX"),
                                  fourcc("tPrj"), fourcc("tZip"), fourcc("tLsn"), fourcc("tPak")};
        // With nothing selected, the patcher's file name without its suffix names the reference
        // page. The count 8 has to match the length of types.
        fileformat_stripsuffix(buffer, types, 8);
        name = buffer;
    }
    if (!(name.empty() && live(x->referenceview))) {
        // The old view goes before its replacement is built. If the class is not registered or the
        // creation fails, the field stays null and the drawer is deactivated below.
        closeView(x->referenceview);
        t_symbol *page = nullptr;
        if (subject && hasRealMethod(subject, "getrefpagename"))
            page = static_cast<t_symbol *>(object_method(subject, sym("getrefpagename")));
        if (class_findbyname(sym("nobox"), sym("refbarwindow")))
            if (auto *bar = static_cast<t_object *>(object_new(sym("nobox"), sym("refbarwindow"), gensym(name.c_str()),
                                                               page && *page->s_name ? page : nullptr, nullptr, x->view)))
                x->referenceview =
                    static_cast<t_object *>(object_method(bar, sym("makepatcherview"), reinterpret_cast<void *>(1)));
    }
    (void)flag;
    setActiveName(x, s_tabs[kReference]);
    if (live(x->referenceview)) drawercontroller_opendrawer(controller, x->referenceview);
    else if (live(x->view)) object_method(x->view, sym("deactivatedrawerview"), x->view);
}

void drawercontroller_showconsole(t_object *controller, t_atom_long inSidebar) {
    t_drawercontroller *x = asController(controller);
    if (!x) return;
    // Zero asks for the separate console window, which is no sidebar tab, so the recorded tab name
    // stays untouched.
    if (!inSidebar) {
        if (sidebarServices().showConsoleWindow) sidebarServices().showConsoleWindow();
        return;
    }
    setActiveName(x, s_tabs[kTessel]);
    // The service makes a new view on each call, so it is asked only when no live one is held; a
    // second call would leave the first view without an owner.
    if (!live(x->consoleview) && sidebarServices().consoleSidebarView) x->consoleview = sidebarServices().consoleSidebarView();
    if (live(x->consoleview)) drawercontroller_opendrawer(controller, x->consoleview);
}

void drawercontroller_showlessons(t_object *controller, t_atom_long flag) {
    t_drawercontroller *x = asController(controller);
    if (!x || !flag) return;
    t_object *lesson = nullptr;
    // A lesson view stored in the patcher itself takes precedence over the lesson browser, and is
    // recorded as "Lesson" instead of the tab's own name.
    if (t_object *p = patcherOf(x); p && object_obex_lookup(p, sym("##lessonview##"), &lesson) == KERNEL_ERR_NONE &&
                                     live(lesson)) {
        setActiveName(x, gensym_tr("Lesson"));
        drawercontroller_opendrawer(controller, lesson);
        return;
    }
    setActiveName(x, s_tabs[kLessons]);
    if (!live(x->lessonsview) && sidebarServices().lessonsView) x->lessonsview = sidebarServices().lessonsView();
    if (live(x->lessonsview)) drawercontroller_opendrawer(controller, x->lessonsview);
}

void drawercontroller_showsnapshots(t_object *controller, t_atom_long flag) {
    t_drawercontroller *x = asController(controller);
    if (!x) return;
    t_atom *atoms = nullptr;
    const t_atom_long n = selectionOf(currentTabView(x), &atoms);
    t_object *target = nullptr;
    // A selection decides the target even when its first object does not support snapshots: the
    // target is then null, and the patcher is not used in its place.
    if (n > 0) {
        t_object *o = firstSelectedObject(n, atoms);
        if (hasRealMethod(o, "snapshotsupported")) target = o;
    } else if (t_object *p = patcherOf(x); hasRealMethod(p, "cansnapshot")) {
        target = p;
    }
    sysmem_freeptr(atoms);
    x->snapshotsview = nullptr;
    if (live(x->snapshotwindow)) {
        // The field is cleared and the attachment dropped before the free, so no notice arrives
        // for the old sidebar and no stale pointer remains if a new one cannot be made.
        t_object *old = x->snapshotwindow;
        x->snapshotwindow = nullptr;
        object_detach_byptr(x, old);
        object_free(old);
    }
    if (class_findbyname(sym("nobox"), sym("snapshotwindow")))
        if (auto *w = static_cast<t_object *>(object_new(sym("nobox"), sym("snapshotwindow"), target, x->view))) {
            x->snapshotwindow = w;
            // Attached so that a sidebar freed from elsewhere also clears snapshotwindow through
            // controllerNotify.
            object_attach_byptr_register(x, w, sym("nobox"));
            x->snapshotsview = static_cast<t_object *>(object_method(w, sym("makepatcherview"), reinterpret_cast<void *>(1)));
        }
    (void)flag;
    setActiveName(x, s_tabs[kSnapshots]);
    if (live(x->snapshotsview)) drawercontroller_opendrawer(controller, x->snapshotsview);
}

} // namespace tessel::dataview
