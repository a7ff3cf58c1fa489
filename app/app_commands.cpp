// The application commands `tessel` answers: documentation and web pages,
// window commands, editors, the fillers of enumerated menus, the answers to
// command updates, snap to grid and the scheduler's stop and resume. Menu
// commands send their item's id as the first atom; handlers that set the
// window menu index read it from there.
#include "app/app_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/patcher_services.h"
#include "app/app_messages.h"
#include "app/clue_window.h"
#include "app/console_window.h"
#include "app/midi_setup.h"
#include "app/preferences_internal.h"
#include "app/settings_messages.h"
#include "app/state_messages.h"
#include "app/trace_mode.h"
#include "kernel/scheduler.h"
#include "object/liveness.h"
#include "object/object_services.h"
#include "tessel/app/about.h"
#include "tessel/app/trace.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/loading.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/registry.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/runtime/charset.h"
#include "tessel/runtime/keystate.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

namespace tessel::app {

namespace {

// appCommandsInit publishes the address of this variable through a symbol, so whoever reads that
// binding sees the variable itself. It must keep static storage and its 32-bit type, or those
// readers would read the wrong memory.
int32_t snapFlag = 0;
// The number in the next new text window's title. It goes up only after an editor has been made,
// so a failed attempt uses up no number.
int32_t untitledCounter = 1;
t_object *lastEditor = nullptr;
t_object *lastWebPatcher = nullptr;

// While it lives no event context is in effect; the one before comes back.
class NoEventContext {
public:
    // Setting the null context hands back the one in effect, which the destructor needs; both
    // happen in one step, so nothing can run between the reading and the clearing.
    NoEventContext() : saved_(eventcontext_set(nullptr)) {}
    ~NoEventContext() { eventcontext_set(saved_); }
    // A copy would put the saved context back a second time, perhaps after another one had been
    // set.
    NoEventContext(const NoEventContext &) = delete;
    NoEventContext &operator=(const NoEventContext &) = delete;

private:
    t_eventcontext *saved_;
};

constexpr const char *kMakerSite = "https://tessel.example.org";
// Bytes for a document name, including its terminating zero; tessel_showdoc cuts longer names to
// 2047 bytes.
constexpr size_t kNameBuffer = 2048;

t_object *tesselOb(t_tessel *x) { return &x->ob; }

// Goes through the "launchbrowser" message of `tessel` itself, so web addresses from the menu
// pages take the same road as that message sent by anyone else.
void launch(t_tessel *x, const std::string &address) {
    t_atom a;
    atom_setsym(&a, gensym(address.c_str()));
    typedmess(tesselOb(x), gensym("launchbrowser"), 1, &a);
}

// The universal browser opens on a query, in a new window when asked.
void openBrowser(t_symbol *query, bool newWindow) {
    // Without the browser class registered, each command that ends here does nothing and posts
    // nothing.
    if (!class_findbyname(gensym("nobox"), gensym("unibrowser"))) return;
    // The arguments travel untyped through object_new, so the flag is widened to a full
    // pointer-sized integer before the cast; a bare bool would not fill the slot.
    object_new(gensym("nobox"), gensym("unibrowser"), query, nullptr, reinterpret_cast<void *>(t_atom_long(newWindow)));
}

// Called without atoms, as a command typed without an item id would be, it leaves the index as it
// was.
void setWindowMenuIndex(t_atom_long argc, t_atom *argv) {
    if (argc >= 1) menubar_setwindowmenuindex(long(atom_getlong(argv)));
}


// The windows linked through "next" (or "prev") from the first one found.
std::vector<t_object *> visibleChain(const char *link) {
    // The result is a finished list, so callers can send messages that change the windows' links
    // without disturbing the walk. With A, B and C linked by "next" and B found first, "next" goes
    // back to A and returns A, B, C, while "prev" goes to C and returns C, B, A.
    std::vector<t_object *> out;
    std::vector<t_object *> all = openWindows();
    if (all.empty()) return out;
    t_object *w = all.front();
    // Walk back to the end of the chain opposite to the one we walk toward.
    const char *back = std::string_view(link) == "next" ? "prev" : "next";
    // The links belong to the windows and could form a ring; the count of open windows bounds the
    // walk, so it ends even then.
    for (size_t guard = 0; guard < all.size(); ++guard) {
        auto *earlier = static_cast<t_object *>(object_attr_getobj(w, gensym(back)));
        // A link can still point at a window that has been freed, so it is checked for life before
        // it is followed.
        if (!earlier || !object::isLiveObject(earlier)) break;
        w = earlier;
    }
    for (size_t guard = 0; w && guard <= all.size(); ++guard) {
        // A hidden window is left out of the result but still followed, since visible ones may lie
        // beyond it.
        if (object_attr_getlong(w, gensym("visible"))) out.push_back(w);
        auto *later = static_cast<t_object *>(object_attr_getobj(w, gensym(link)));
        w = later && object::isLiveObject(later) ? later : nullptr;
    }
    return out;
}

} // namespace

void appCommandsInit() {
    // The symbol's binding is used as a plain pointer here: it holds the address of an int32_t,
    // not an object, and must not be sent messages.
    gensym("g_tessel_snaptogrid")->s_thing = reinterpret_cast<t_object *>(&snapFlag);
    tessel_cachecommandsymbols();
}
int32_t snapToGrid() { return snapFlag; }
t_object *lastNewTextEditor() { return lastEditor; }

std::string makerPage(const char *path) { return std::string(kMakerSite) + path; }

// "communitypage", "supportpage" and "doctesting".
void *tessel_docpage(t_tessel *x, t_symbol *s, t_atom_long, t_atom *) {
    // A null selector becomes empty text, which matches none of the pages, so nothing is launched.
    std::string_view selector = s ? s->s_name : "";
    if (selector == "communitypage") launch(x, makerPage("/community"));
    else if (selector == "supportpage") launch(x, makerPage("/support"));
    else if (selector == "doctesting") {
        // The version is packed four bits to a part, with the lowest part last. A code of 0x0735
        // gives 7, 3 and 5, hence "/support/version_7_3_5.html". Bits above the lowest twelve are
        // ignored, and a part cannot exceed 15.
        uint16_t v = versionCode();
        char path[128];
        std::snprintf(path, sizeof path, "/support/version_%ld_%ld_%ld.html", long((v >> 8) & 0xf),
                      long((v >> 4) & 0xf), long(v & 0xf));
        launch(x, makerPage(path));
    }
    return nullptr;
}

// The index, start and documentation pages in the universal browser.
void *tessel_docbrowser(t_tessel *, t_symbol *s, t_atom_long, t_atom *) {
    std::string_view selector = s ? s->s_name : "";
    // Read when the command runs: holding the key asks for a new browser window.
    bool alt = OptionKeyDown() != 0;
    if (selector == "docintro") {
        openBrowser(gensym(""), alt);
        return nullptr;
    }
    bool tutorial = selector == "tesselindex" || selector == "vqxindex" || selector == "wftindex";
    // The selector doubles as the file name: "tesselindex" becomes
    // "#documentation/tesselindex.tesseltut.xml", and a selector outside the three above gets the
    // ".tesselvig.xml" ending. A new selector bound to this handler therefore needs a document of
    // that name.
    std::string query = "#documentation/" + std::string(selector) + (tutorial ? ".tesseltut.xml" : ".tesselvig.xml");
    openBrowser(gensym(query.c_str()), alt);
    return nullptr;
}

void *tessel_openunibrowser(t_tessel *, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // The selector "openunibrowser" asks for a new window by itself; under any other selector only
    // the Option key does.
    bool newWindow = (s && s == gensym("openunibrowser")) || OptionKeyDown();
    openBrowser(argc > 0 ? atom_getsym(argv) : gensym(""), newWindow);
    return nullptr;
}

// "showdoc" and "opendoc": a document found on the search path opens in the
// universal browser; a web address that is no file goes to the opener.
void *tessel_showdoc(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_symbol *name = argc > 0 ? atom_getsym(argv) : nullptr;
    if (!name || !name->s_name[0]) {
        error("tessel showdoc needs URL/filename and optional style arg");
        return nullptr;
    }
    // The anchor is the third atom; the second, the style named in the message above, is not read
    // here.
    t_symbol *anchor = argc > 2 ? atom_getsym(argv + 2) : nullptr;
    char buffer[kNameBuffer] = {};
    // At most 2047 bytes are copied into a zeroed buffer, so the text stays terminated even when
    // the name is longer, which strncpy alone would not ensure.
    std::strncpy(buffer, name->s_name, kNameBuffer - 1);
    // Brings accented letters to their composed form in place, so two spellings of the same name
    // are looked up alike.
    path_nfcnormalize(buffer);
    t_pathid path = 0;
    t_fourcc type = 0;
    char found[kNameBuffer] = {};
    // The search gets a writable copy of its own. Whatever it leaves there, buffer still holds the
    // requested name, from which the query is built below.
    std::memcpy(found, buffer, kNameBuffer);
    if (locatefile_extended(found, &path, &type, nullptr, 0) != 0) {
        std::string_view text = buffer;
        // The scheme may stand anywhere in the text. The break keeps a text that holds two of them
        // from being launched twice, and a name with none of them ends here without a message.
        // What is sent is the original symbol, not the shortened and normalised buffer.
        for (const char *scheme : {"http:", "https:", "file:", "ftp:"})
            if (text.find(scheme) != std::string_view::npos) {
                t_atom a;
                atom_setsym(&a, name);
                typedmess(tesselOb(x), gensym("launchbrowser"), 1, &a);
                break;
            }
        return nullptr;
    }
    // Even a document that was found is not shown until something is bound to this symbol.
    if (!gensym("##quillwort_docs##")->s_thing) return nullptr;
    std::string doc = buffer;
    std::string query = "#documentation/";
    // A reference page is addressed by its object's name alone: "metro.tesselref.xml" becomes
    // "#tesselobject/" followed by "metro". Any other document keeps its full file name under
    // "#documentation/".
    if (size_t at = doc.find(".tesselref.xml"); at != std::string::npos) {
        query = "#tesselobject/";
        doc.resize(at);
    }
    // Added after the suffix has been cut off, since the cut drops everything from the suffix on,
    // and before the encoding, so the anchor is encoded along with the name.
    if (anchor && anchor->s_name[0]) doc += std::string("#") + anchor->s_name;
    // URL encoding turns a byte into at most three characters, as in "%20" for a space, and one
    // more holds the terminator: a name of 10 bytes gets 31.
    std::vector<char> encoded(doc.size() * 3 + 1);
    charset_urlencode(doc.c_str(), encoded.data());
    query += encoded.data();
    openBrowser(gensym(query.c_str()), s == gensym("opendoc") || OptionKeyDown());
    return nullptr;
}

void *tessel_restoreall(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Restoring walks the chain the opposite way to tessel_minimizeall, so the window minimised
    // last is the first to come back.
    for (t_object *w : visibleChain("prev")) object_method(w, gensym("restore"));
    setWindowMenuIndex(argc, argv);
    return nullptr;
}
void *tessel_minimizeall(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    for (t_object *w : visibleChain("next")) object_method(w, gensym("minimize"));
    setWindowMenuIndex(argc, argv);
    return nullptr;
}
void *tessel_bringalltofront(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    std::vector<t_object *> all = openWindows();
    // The first visible window that really has a menu is held back and raised last, so it ends in
    // front of the others.
    t_object *withMenu = nullptr;
    for (t_object *w : all)
        if (object_attr_getlong(w, gensym("visible"))) {
            if (!withMenu && object_attr_getlong(w, gensym("reallyhasmenu"))) withMenu = w;
        }
    // Raising from the end of the list leaves earlier windows above later ones. With A, B and C
    // visible and B holding the menu, C is raised, then A, then B, which gives B, A, C from the
    // front.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (object_attr_getlong(*it, gensym("visible")) && *it != withMenu)
            object_method(*it, gensym("bringtofront"));
    if (withMenu) object_method(withMenu, gensym("bringtofront"));
    setWindowMenuIndex(argc, argv);
    return nullptr;
}
void *tessel_closeall(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_class *windows = class_findbyname(gensym("nobox"), gensym("jwind"));
    // The class's method is called directly, without an instance or arguments, because it acts on
    // the windows as a whole. A missing class or method leaves the windows open, and the menu
    // index is still set.
    if (method closeall = windows ? class_method(windows, gensym("closeall")) : nullptr)
        reinterpret_cast<t_atom_long (*)()>(closeall)();
    setWindowMenuIndex(argc, argv);
    return nullptr;
}
// Hides nothing; its one effect is on the window menu index.
void *tessel_hidesubs(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    setWindowMenuIndex(argc, argv);
    return nullptr;
}

t_max_err tessel_window(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    // Set before the first return, so the caller gets a defined value on every path.
    if (rv) atom_setlong(rv, 0);
    if (argc < 2) return KERNEL_ERR_NONE;
    // The item's id is the second atom here, unlike in the handlers that pass their whole list on;
    // the call at the end therefore starts at argv + 1 with a count of one.
    t_atom_long id = atom_getlong(argv + 1);
    if (t_jmenuitem *item = jmenuitem_lookup_byid(long(id))) {
        // tessel_listwindows stored the window's address in the item. The window may have closed
        // since the menu was filled, so the address is checked for life before any message goes to
        // it.
        auto *window = reinterpret_cast<t_object *>(item->data);
        if (window && object::isLiveObject(window)) {
            auto *wind = static_cast<t_object *>(object_method(window, gensym("getwind")));
            if (wind && object::isLiveObject(wind)) {
                // With Option held the window moves to the main screen first and is then raised
                // there.
                if (OptionKeyDown()) object_method(wind, gensym("movetomainscreen"));
                object_method(wind, gensym("bringtofront"));
            }
        }
    }
    setWindowMenuIndex(1, argv + 1);
    return KERNEL_ERR_NONE;
}

void *tessel_newtext(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    // The class has to exist before object_new can make an editor of it, and nothing earlier in
    // this function ensures that.
    object::makeTextEditorClass();
    auto *editor = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jed"), nullptr));
    if (!editor) return nullptr;
    char title[64];
    // The first window is titled "Untitled1", with no space before the number.
    std::snprintf(title, sizeof title, "%s%d", "Untitled", int(untitledCounter));
    ++untitledCounter;
    object_attr_setsym(editor, gensym("title"), gensym(title));
    object_attr_setlong(editor, gensym("visible"), 1);
    lastEditor = editor;
    return nullptr;
}

void *tessel_newtable(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    post_bug("tessel_newtable: no longer supported");
    return nullptr;
}

void *tessel_preferences(t_tessel *x, t_symbol *, t_atom_long, t_atom *) {
    if (class_findbyname(gensym("nobox"), gensym("singleinspector")))
        object_new(gensym("nobox"), gensym("singleinspector"), tesselOb(x));
    return nullptr;
}

void *tessel_defaults(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    auto *defs = static_cast<t_object *>(gensym("defs")->s_thing);
    // The symbol could be bound to something else, so the object's class is checked before the
    // inspector opens on it.
    if (defs && object_classname(defs) == gensym("defaults") &&
        class_findbyname(gensym("nobox"), gensym("singleinspector")))
        object_new(gensym("nobox"), gensym("singleinspector"), defs);
    return nullptr;
}

void *tessel_newfromclipboard(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    if (!class_findbyname(gensym("nobox"), gensym("clipboard"))) return nullptr;
    // The clipboard object lives for this one message and is freed here, since nobody else takes
    // it over.
    if (auto *clipboard = static_cast<t_object *>(object_new(gensym("nobox"), gensym("clipboard")))) {
        object_method(clipboard, gensym("newfrom"));
        object_free(clipboard);
    }
    return nullptr;
}

void *tessel_listcolors(t_tessel *, t_jmenu *menu, t_jcommand *command) {
    if (!command) return nullptr;
    // Old items go before new ones are added, or each fill would lengthen the menu. The same order
    // holds in tessel_listwindows.
    jmenu_clearenums(menu, command);
    if (!menu) return nullptr;
    for (int i = 0; i < 17; ++i) jmenu_addenum(menu, command, "");
    return nullptr;
}
void *tessel_listfonts(t_tessel *, t_jmenu *, t_jcommand *) { return nullptr; }

void *tessel_listwindows(t_tessel *, t_jmenu *menu, t_jcommand *command) {
    if (!command) return nullptr;
    jmenu_clearenums(menu, command);
    if (!menu) return nullptr;
    for (t_object *w : windowlistCollect()) {
        // The attribute is looked up before it is read, since a window without a title attribute
        // may be in the list; such a window and one with an empty title both show as "<untitled>".
        t_symbol *title = object_attr_get(w, gensym("title")) ? object_attr_getsym(w, gensym("title")) : nullptr;
        long id = jmenu_addenum(menu, command, title && title->s_name[0] ? title->s_name : "<untitled>");
        // An id of 0 means there is no item to find. The window's address is kept as an integer in
        // the item, and tessel_window casts it back when the item is chosen.
        if (t_jmenuitem *item = id ? jmenu_finditem(menu, id) : nullptr) item->data = reinterpret_cast<int64_t>(w);
    }
    return nullptr;
}

// Answers 1 or 0 where a rule below decides whether the command is enabled, and -1 where none
// does. It may also renew menu items or set a check mark along the way, so it is more than a
// query.
t_atom_long tessel_updatecommand(t_tessel *x, t_symbol *command) {
    if (!command) return -1;
    std::string_view name = command->s_name;
    // These lists change behind the menu's back: their items are made anew
    // before the menu shows, then the check mark rule below applies.
    if (name == "openrecent" || name == "openrecentproject" || name == "subwindow" || name == "subwindow2")
        jmenu_command_invalidate(command, nullptr, nullptr);
    if (name == "tracestep" || name == "tracecontinue" || name == "traceabort") return trace_isheld();
    if (name == "tracepause") return trace_canpause();
    // Stop and resume exclude each other: with a stop count of 0 only stop can be enabled, and
    // with a count of 1 or more only resume is.
    if (name == "stopscheduler") return !schedulerStopDisabled() && kernel::stopCount() == 0 ? 1 : 0;
    if (name == "resume") return kernel::stopCount() > 0 ? 1 : 0;
    if (name == "removeallwiretaps") return watchpointCount() > 0 ? 1 : 0;
    if (name == "reference") {
        t_object *active = x->activewindow;
        // Without a live active window the command stays enabled; otherwise the window itself
        // decides.
        if (!active || !object::isLiveObject(active)) return 1;
        return t_atom_long(reinterpret_cast<intptr_t>(object_method(active, gensym("reference_enable"), command)));
    }
    // A command that shares its name with an attribute of `tessel` takes its check mark from that
    // attribute, provided the first value is an integer. The answer is still -1, since this says
    // nothing about enabling.
    if (object_attr_get(x, command)) {
        t_atom_long ac = 0;
        // Starting from null lets the getter allocate the atoms, which this function then owns.
        // They are freed whatever their type, outside the test above.
        t_atom *av = nullptr;
        if (object_attr_getvalueof(x, command, &ac, &av) == KERNEL_ERR_NONE && ac > 0 &&
            atom_gettype(av) == ATOMTYPE_LONG)
            jmenu_command_setstate(command, long(atom_getlong(av)));
        if (av) sysmem_freeptr(av);
    }
    return -1;
}

void *tessel_snaptogrid(t_tessel *, t_atom_long state) {
    // An unchanged state stops here, which spares the patchers a needless message.
    if (int32_t(state) == snapFlag) return nullptr;
    // Stored before the patchers are told, so one that reads the flag while handling the message
    // sees the new value.
    snapFlag = int32_t(state);
    jmenu_command_setstate(gensym("snaptogrid"), long(snapFlag));
    for (t_object *w : openWindows()) {
        auto *patcher = static_cast<t_object *>(object_attr_getobj(w, gensym("patcher")));
        if (patcher && object::isLiveObject(patcher)) object_method(patcher, gensym("snaptogrid_notify"));
    }
    return nullptr;
}

void *tessel_stopscheduler(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    kernel::schedulerStop();
    return nullptr;
}
void *tessel_resume(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    kernel::schedulerResume();
    return nullptr;
}


// "about": the about box.
void *tessel_about(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    sysabout_show();
    return nullptr;
}

// "tesselwindow": the console; "showclue": the clue window.
void *tessel_tesselwindow(t_tessel *, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (s == gensym("tesselwindow")) showConsoleWindow();
    else if (s == gensym("showclue")) showClueWindow();
    // Runs for both selectors, and also for one that matches neither.
    setWindowMenuIndex(argc, argv);
    return nullptr;
}

// "showcolors": the colour panel, the one object of its class, registered
// under its class name when the colour classes were.
void *tessel_showcolors(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (auto *panel = static_cast<t_object *>(object_findregistered(gensym("nobox"), gensym("colorpanel"))))
        object_method(panel, gensym("show"));
    setWindowMenuIndex(argc, argv);
    return nullptr;
}

// "watchpoints": the Watchpoints window, through the opening function the
// watchpoint code binds to "tapcontroller_show".
void *tessel_watchpoints(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    // The binding is a function's address, not an object, so it is called rather than sent a
    // message. Until it is bound, only the menu index is set.
    if (void *bound = gensym("tapcontroller_show")->s_thing) reinterpret_cast<void (*)()>(bound)();
    setWindowMenuIndex(argc, argv);
    return nullptr;
}

// "removeallwiretaps": every patch-cord watchpoint goes (undoable in each
// cord's patcher).
void *tessel_removeallwiretaps(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    removeAllWatchpoints();
    return nullptr;
}

// "objectexplorer": the floating object explorer, made once by its class
// when that is registered, then shown.
void *tessel_objectexplorer(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    static t_object *explorer = nullptr;
    // While the class is not registered the slot stays null, so a later call tries again instead
    // of remembering the failure.
    if (!explorer && class_findbyname(gensym("box"), gensym("explorer")))
        explorer = static_cast<t_object *>(object_new(gensym("box"), gensym("explorer")));
    if (explorer && object::isLiveObject(explorer)) object_method(explorer, gensym("show"), nullptr);
    setWindowMenuIndex(argc, argv);
    return nullptr;
}

// "magnifier": an object made once, on first use, by its class when that is
// registered, then sent its message. "midisetup": the MIDI Setup window.
namespace {
// The slot is taken by reference, so the new object lands in the caller's static variable and the
// next call finds it there.
void madeOnceThenSent(t_object *&slot, const char *classname, const char *selector) {
    if (!slot && class_findbyname(gensym("nobox"), gensym(classname)))
        slot = static_cast<t_object *>(object_new(gensym("nobox"), gensym(classname)));
    if (slot && object::isLiveObject(slot)) object_method(slot, gensym(selector));
}
} // namespace
void *tessel_magnifier(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    static t_object *magnifier = nullptr;
    madeOnceThenSent(magnifier, "magnifier", "toggle");
    return nullptr;
}
void *tessel_midisetup(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    openMidiSetupWindow();
    return nullptr;
}

// "open" and "jopen": the open dialog for documents; the chosen file opens
// by its type and a patcher is shown. No event context is in effect, so
// what opens does not count as caused by the menu's event.
void *tessel_open(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    // It must be a named variable: an unnamed temporary would bring the old context back before
    // the dialog opens.
    NoEventContext none;
    opendialog_openfile();
    return nullptr;
}

// "openastext": a text file in a new text editor.
void *tessel_openastext(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    NoEventContext none;
    object::makeTextEditorClass();
    // The text editor's own open dialog: it asks for the file and opens it.
    t_class *editor = class_findbyname(gensym("nobox"), gensym("jed"));
    // The method is called without an instance, so no editor object has to exist before a file is
    // chosen.
    t_messlist *open = editor ? class_messlist_lookup(editor, gensym("opendialog")) : nullptr;
    if (open && open->m_fun) reinterpret_cast<void (*)()>(open->m_fun)();
    return nullptr;
}

// "openweb": a locked patcher window holding a web view of the address.
void *tessel_openweb(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    // A number is refused like a missing argument and leads to the same error.
    t_symbol *url = argc > 0 && atom_gettype(argv) == ATOMTYPE_SYM ? atom_getsym(argv) : nullptr;
    if (!url || !url->s_name[0]) {
        error("tessel showweb needs URL/filename");
        return nullptr;
    }
    t_dictionary *d = dictionary_sprintf("@defrect 50.0 50.0 600.0 700.0 @title \"Web Page\" "
                                         "@bgcolor 1.0 1.0 1.0 1.0 @noedit 1 @presentation 0 @workspacedisabled 1 "
                                         "@lefttoolbarpinned 2 @righttoolbarpinned 2 @toptoolbarpinned 2 "
                                         "@bottomtoolbarpinned 2");
    t_object *patcher = newLockedPatcher(d);
    if (!patcher) return nullptr;
    // The address is one atom of the box dictionary, never text to parse,
    // so nothing in it can add attributes of its own.
    t_dictionary *box = dictionary_new();
    dictionary_appendsym(box, gensym("tesselclass"), gensym("jweb"));
    t_atom rect[4];
    // Gives 0, 0, 600, 700, so the web view covers the whole 600 by 700 content asked for in
    // @defrect; the two sizes have to change together.
    for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, i < 2 ? 0.0 : (i == 2 ? 600.0 : 700.0));
    dictionary_appendatoms(box, gensym("patching_rect"), 4, rect);
    dictionary_appendlong(box, gensym("scrollbars"), 1);
    dictionary_appendlong(box, gensym("autosize"), 1);
    dictionary_appendsym(box, gensym("url"), url);
    t_dictionary *entry = dictionary_new();
    // From here the box dictionary belongs to entry, which is why only entry is freed below;
    // freeing box as well would free it twice.
    dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(box));
    newobject_fromdictionary(patcher, entry);
    object_free(entry);
    lastWebPatcher = patcher;
    // The window is shown last, when the web view is already in it.
    object_method(patcher, gensym("vis"));
    return nullptr;
}

t_object *lastOpenedWebPatcher() { return lastWebPatcher; }

} // namespace tessel::app

using namespace tessel::app;

void tessel_setoverdrive(t_object *, t_atom_long state) {
    tessel::kernel::overdriveCommand(state != 0);
    // Any state other than 0 counts as on, so a state of 5 still sets the check mark to 1.
    jmenu_command_setstate(gensym("overdrive"), state ? 1 : 0);
    // The menu item can be used only while no overdrive lock is held.
    jmenu_command_enable(gensym("overdrive"), overdriveLockCount() == 0 ? 1 : 0);
}

// The qualified name is needed: an unqualified call would find this function as well as the one in
// tessel::app.
void tessel_refreshwindows(void) { tessel::app::tessel_refreshwindows(); }

namespace {

// The stored window pointers can outlast their windows, so callers get null instead of a freed
// one.
t_object *liveOrNull(t_object *x) { return x && tessel::object::isLiveObject(x) ? x : nullptr; }

} // namespace

t_object *tessel_get_activewindow(void) {
    t_tessel *t = tesselObject();
    // Null also covers the time when there is no `tessel` object.
    return t ? liveOrNull(t->activewindow) : nullptr;
}

t_object *tessel_get_activenonfloatingwindow(void) {
    t_tessel *t = tesselObject();
    return t ? liveOrNull(t->activenonfloatingwindow) : nullptr;
}

void tessel_cachecommandsymbols(void) {
    static bool cached = false;
    if (cached) return;
    cached = true;
    // The returned symbols are dropped, since entering the names in the symbol table is the whole
    // effect. tessel_updatecommand compares names as text and does not depend on this having run.
    for (const char *name : {"openrecent", "openrecentproject", "subwindow", "subwindow2", "tracestep", "tracecontinue",
                             "traceabort", "tracepause", "stopscheduler", "resume", "removeallwiretaps", "reference"})
        gensym(name);
}
