// The console object "jtesselwindow": one per process, made on first use
// (showing, embedding or clearing it), freed at shutdown after its column
// widths were written. It owns the ring, the line the drain builds, the list
// model and a locked patcher "Tessel Runtime" holding one "tesselviewerbox"
// over its whole area. Every view of that patcher is owned by the console
// (commands given in it come here first) and kept out of the window list;
// the window is retained, so closing it hides it. Main thread only.
#include <cstring>
#include <new>

#include "app/preferences_internal.h"
#include "app/patcher_services.h"
#include "inspector/console/postwindow.h"
#include "inspector/console/tesselviewer.h"
#include "kernel/fourcc.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/app/translation.h"
#include "tessel/files/loading.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/inspector/console.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/sysfile.h"

namespace tessel::inspector {

namespace {

constexpr t_fourcc kTextType = kernel::fourcc("TEXT");
constexpr double kConsoleBackground[4] = {0.999, 0.999, 0.999, 1};

// Null until postwindow_initclass has registered the class; until then postwindow_get returns null
// and makes nothing.
t_class *consoleClass = nullptr;
// Assigned by postwindow_get once object_new has returned, so it is still null while consoleNew
// runs; consoleFree resets it.
t_postwindow *theConsole = nullptr; // main thread

t_symbol *sym(const char *s) { return gensym(s); }

// The qelem and the "sysqelem" object both call this, so either one starts the same drain.
void drainTask(t_postwindow *x) { postwindow_drain(x); }
void throttleTask(t_postwindow *x) { postwindow_throttle(x); }

// Arial comes back as it is, while Courier New comes back as a new symbol with double quotes
// around it. Null is passed through.
t_symbol *quoted(t_symbol *s) {
    // A name with blanks stays one atom of the attribute text.
    return s && std::strchr(s->s_name, ' ') ? gensym((std::string("\"") + s->s_name + "\"").c_str()) : s;
}

// A failure after the allocation ends in object_free and so in consoleFree, which therefore has to
// cope with a console whose later members were not made yet.
void *consoleNew() {
    auto *x = static_cast<t_postwindow *>(object_alloc(consoleClass));
    if (!x) return nullptr;
    // The nothrow covers only the PostRing itself; its slot block is allocated inside the
    // constructor, so valid() is asked as well below.
    x->ring = new (std::nothrow) PostRing;
    x->linename = sym("");
    x->drain = qelem_new(x, reinterpret_cast<method>(drainTask));
    x->views = linklist_new();
    if (!x->ring || !x->ring->valid() || !x->drain || !x->views) {
        object_free(x);
        return nullptr;
    }
    // The list only refers to the views, so freeing it in consoleFree leaves the views alone.
    linklist_flags(x->views, COLLFLAG_REF);
    // Where no such class is registered the member is left unset and the drain runs from the qelem
    // alone.
    if (class_findbyname(sym("nobox"), sym("sysqelem")))
        x->stepping = static_cast<t_object *>(
            object_new(sym("nobox"), sym("sysqelem"), x, reinterpret_cast<method>(drainTask)));
    // A patcher that could not be made is not a failure: the console still takes posts, and
    // postwindow_show returns without showing anything.
    x->patcher = postwindow_makepatcher(x, nullptr, 0);
    x->throttle = clock_new_withscheduler(x, reinterpret_cast<method>(throttleTask), scheduler_fromobject(&x->ob));
    x->columnwidths = postwindow_readcolumnwidths();
    // The font panel edits these copies; they start from the settings, and fontinfochanged carries
    // a change back.
    const ConsoleSettings &s = consoleSettings();
    x->fontname = s.fontname;
    x->fontsize = s.fontsize;
    x->viewer = tesselviewer_new();
    if (!x->viewer) {
        object_free(x);
        return nullptr;
    }
    // Attaching is what brings the patcher's "free" to consoleNotify, which then forgets the
    // pointer.
    if (x->patcher) object_attach_byptr_register(x, x->patcher, sym("nobox"));
    return x;
}

// Takes the first view off the list before doing anything with it, so the list shrinks on each
// pass and the loop ends even when a view turns out to be gone.
void detachViews(t_postwindow *x) {
    if (!x->views) return;
    while (linklist_getsize(x->views) > 0) {
        auto *view = static_cast<t_object *>(linklist_getindex(x->views, 0));
        linklist_chuckindex(x->views, 0);
        // The list holds bare pointers, so a view is touched only if it is still a live object.
        // The owner is taken back only where it is this console; otherwise commands given in the
        // view would go on to a freed object.
        if (view && object::isLiveObject(view)) {
            object_detach_byptr(x, view);
            if (object_attr_getobj(view, sym("owner")) == &x->ob) object_attr_setobj(view, sym("owner"), nullptr);
        }
    }
}

// The order matters: views and patcher first, then the posting threads are shut out, then whatever
// can start a drain, and last the viewer and the ring that a drain works on.
void consoleFree(t_postwindow *x) {
    detachViews(x);
    // The patcher goes while the console still takes posts and its list
    // lives: the box's views hand their tables back to the data view.
    if (t_object *p = x->patcher) {
        // Cleared and detached before the free, so the patcher's own "free" does not come back
        // into consoleNotify in the middle of the teardown.
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    // Returns only when no thread is still appending to the ring, so it has to come before the
    // ring is deleted below.
    postwindow_unpublish(x);
    ConsoleSettings &s = consoleSettings();
    s.visibleview = nullptr;
    s.visible = false;
    // Throttle clock, qelem and stepping object can each lead to a drain, so all three go while
    // ring and viewer still exist.
    if (x->throttle) freeobject(reinterpret_cast<t_object *>(x->throttle));
    if (x->drain) qelem_free(x->drain);
    if (x->stepping) object_free(x->stepping);
    if (x->viewer) object_free(x->viewer);
    x->viewer = nullptr;
    delete x->ring;
    x->ring = nullptr;
    if (x->columnwidths) object_free(x->columnwidths);
    if (x->views) object_free(x->views);
    // A console that failed inside consoleNew was not stored here yet, hence the comparison. Once
    // this is null, postwindow_get can make another console.
    if (theConsole == x) theConsole = nullptr;
}

bool inViewList(t_postwindow *x, t_object *view) { return x->views && linklist_objptr2index(x->views, view) >= 0; }

// Reacts only to "free", from a listed view or from the console's patcher, and drops the pointers
// kept to the sender. Symbols are unique, so comparing pointers is enough.
t_max_err consoleNotify(t_postwindow *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    static t_symbol *const sFree = gensym("free");
    if (msg != sFree || !sender) return KERNEL_ERR_NONE;
    auto *o = static_cast<t_object *>(sender);
    if (inViewList(x, o)) {
        object_detach_byptr(x, o);
        linklist_chuckobject(x->views, o);
        ConsoleSettings &s = consoleSettings();
        // The settings outlive the console's views, so a freed window view must not stay behind in
        // them.
        if (s.visibleview == o) s.visibleview = nullptr, s.visible = false;
        if (x->activeview == o) x->activeview = nullptr;
    } else if (o == x->patcher) {
        object_detach_byptr(x, o);
        x->patcher = nullptr;
    }
    return KERNEL_ERR_NONE;
}

// The window's view was hidden: the window's place and the column widths
// are kept for the next time it opens.
void *patcherviewInvis(t_postwindow *x, t_object *view) {
    ConsoleSettings &s = consoleSettings();
    // Only the window's own view counts; hiding an embedded view changes neither the stored place
    // nor the widths.
    if (!view || view != s.visibleview) return nullptr;
    s.visibleview = nullptr;
    object_detach_byptr(x, view);
    linklist_chuckobject(x->views, view);
    double r[4] = {0, 0, 0, 0};
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // With fewer than four values the last known place is kept. The patcher's "defrect" is set
    // along with the settings, since the patcher was built with the older rectangle.
    if (object_attr_getvalueof(view, sym("rect"), &ac, &av) == KERNEL_ERR_NONE && ac >= 4) {
        for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(av + i);
        for (int i = 0; i < 4; ++i) s.rect[i] = r[i];
        if (x->patcher) object_attr_setdouble_array(x->patcher, sym("defrect"), 4, r);
    }
    // The attribute call allocates the atoms, so they are freed even when they were too few to
    // use.
    if (av) sysmem_freeptr(av);
    t_dictionary *widths = nullptr;
    jdataview_savecolumnwidths(tesselviewer_dataview(x->viewer), &widths);
    // The old dictionary is given up only when a new one was made. The console owns it, and
    // postwindow_free writes it to the preference file.
    if (widths) {
        if (x->columnwidths) object_free(x->columnwidths);
        x->columnwidths = widths;
    }
    // While the application is quitting, visible stays true, which keeps the fact that the window
    // was open at that time. Without an application object this counts as not quitting.
    t_object *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    if (!(app && object_attr_getlong(app, sym("quitting")))) s.visible = false;
    return nullptr;
}

// "saveto": every row as text, in a new text file; 0 when written.
void *saveto(t_postwindow *x, t_symbol *filename, void *path, void *) {
    const auto failed = reinterpret_cast<void *>(intptr_t(-1));
    if (!filename || !filename->s_name[0]) return failed;
    // Null when there are no rows, so saving an empty console creates no file and reports failure.
    char *text = postwindow_alltext(x);
    if (!text) return failed;
    t_sysfile *f = nullptr;
    t_max_err err = path_createsysfile(filename->s_name, t_pathid(intptr_t(path)), kTextType, &f);
    if (err == 0 && f) {
        uint64_t count = std::strlen(text);
        err = sysfile_write(f, &count, text);
        // Ends the file at the count written, so a longer file of the same name keeps no tail: 500
        // bytes written over 800 leave 500.
        if (err == 0) err = sysfile_seteof(f, count);
        sysfile_close(f);
    }
    sysmem_freeptr(text);
    return err == 0 && f ? nullptr : failed;
}

t_atom_long caninspect(t_postwindow *) { return 1; }

// What the window's save dialog offers: text files.
void *gettypelist(t_postwindow *, int16_t *count, t_fourcc **types) {
    // The one-element block passes to the caller. If it cannot be allocated the count is 0, so the
    // null list is not read.
    if (!count || !types) return nullptr;
    *types = reinterpret_cast<t_fourcc *>(sysmem_newptr(sizeof(t_fourcc)));
    *count = *types ? 1 : 0;
    if (*types) **types = kTextType;
    return nullptr;
}

void *getdefext(t_postwindow *, char *ext) {
    // Writes five bytes, the terminating zero included; the caller's buffer must have room for
    // them.
    if (ext) std::strcpy(ext, ".txt");
    return nullptr;
}

void *getdeftype(t_postwindow *, t_fourcc *type) {
    if (type) *type = kTextType;
    return nullptr;
}

// A dropped name opens when it is a file: an absolute path, else found in
// the open containers, the project or the search path.
void *dropfiles(t_postwindow *, t_symbol *, t_atom_long ac, t_atom *av) {
    for (t_atom_long i = 0; av && i < ac; ++i) {
        t_symbol *name = atom_getsym(av + i);
        if (!name || !name->s_name[0]) continue;
        char file[MAX_PATH_CHARS] = "";
        t_pathid path = 0;
        // A nonzero result means the name did not resolve as a path. It is then copied, cut to the
        // buffer's size if need be, and searched for; a name not found is skipped and the
        // remaining ones are still tried.
        if (path_frompathname(name->s_name, &path, file) != 0) {
            std::snprintf(file, sizeof file, "%s", name->s_name);
            t_fourcc type = 0;
            if (locatefile_extended(file, &path, &type, nullptr, 0) != 0) continue;
        }
        if (file[0]) openfile_bytype(file, path);
    }
    return nullptr;
}

// The font panel's change: the console's font, and the list's.
void *fontinfochanged(t_postwindow *x) {
    ConsoleSettings &s = consoleSettings();
    // An empty name or a size of zero or less leaves the setting as it was, so the viewer is given
    // the last usable font.
    if (x->fontname && x->fontname->s_name[0]) s.fontname = x->fontname;
    if (x->fontsize > 0) s.fontsize = x->fontsize;
    tesselviewer_setfont(x->viewer, s.fontname, s.fontsize);
    return nullptr;
}

// Casts handlers of different signatures to the one type the class calls take; nothing checks that
// a handler's parameters fit its message.
template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

// The selected row's posting object's box, in the view the command is given in.
t_max_err getSelectedboxes(t_postwindow *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_INVALID_PTR;
    // The view a command was given in comes first; without one, the window's view is asked.
    t_object *view = x->activeview ? x->activeview : consoleSettings().visibleview;
    t_rowref *rows = jdataview_getselectedinview(tesselviewer_dataview(x->viewer), view);
    t_object *box = nullptr;
    // The list ends with a null, so a null first element means no selection. Only the first
    // selected row is used, however many there are.
    if (rows && rows[0]) {
        auto *row = static_cast<t_postrow *>(rows[0]);
        // A row can outlive the object that posted it, so the object is tested before its box is
        // looked up; otherwise box stays null.
        if (postrow_haslivingobject(row)) object_obex_lookup(row->object, sym("#B"), &box);
    }
    if (rows) sysmem_freeptr(rows);
    // The caller's array is used if it has room for one atom, else one is allocated for the
    // caller.
    if (!*av || *ac < 1) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) return KERNEL_ERR_OUT_OF_MEM;
    }
    *ac = 1;
    // One atom is returned even without a selection; it then holds a null object, which the reader
    // has to test for.
    atom_setobj(*av, box);
    return KERNEL_ERR_NONE;
}

} // namespace

ConsoleSettings &consoleSettings() {
    static ConsoleSettings s; // the console's settings live for the run
    // Done on each call, so callers may use the name without a null test, as
    // postwindow_makepatcher does when it prints it.
    if (!s.fontname) s.fontname = gensym("Arial");
    return s;
}

void postwindow_initclass() {
    if (consoleClass) return;
    // The row, box and viewer classes come first because consoleNew makes a viewer and a patcher
    // containing the box.
    postrow_initclass();
    tesselviewerbox_initclass();
    tesselviewer_initclass();
    t_class *c = class_new("jtesselwindow", fn(consoleNew), fn(consoleFree), int32_t(sizeof(t_postwindow)), nullptr,
                           0, 0);
    // Handlers marked ATOMTYPE_CANT get raw C arguments and cannot be reached by a typed message;
    // "dropfiles" takes an atom list instead.
    class_addmethod(c, fn(consoleNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(patcherviewInvis), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(saveto), "saveto", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(caninspect), "caninspect", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(gettypelist), "gettypelist", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getdefext), "getdefext", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getdeftype), "getdeftype", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(dropfiles), "dropfiles", ATOMTYPE_GIMME, 0);
    class_addmethod(c, fn(fontinfochanged), "fontinfochanged", ATOMTYPE_CANT, 0);
    class_addattr(c, attribute_new("selectedboxes", gensym("atom"), ATTR_FLAG_USER_NO_SET, fn(getSelectedboxes),
                                   nullptr));
    // Plain storage without accessors: set from outside, read by getSelectedboxes and cleared by
    // consoleNotify when that view is freed.
    class_addattr(c, attr_offset_new("activeview", gensym("object"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_postwindow, activeview))));
    // The font the font panel edits; "fontinfochanged" applies it.
    class_addattr(c, attr_offset_new("fontname", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_postwindow, fontname))));
    class_addattr(c, attr_offset_new("fontsize", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_postwindow, fontsize))));
    postwindow_addcommands(c);
    class_register(gensym("nobox"), c);
    consoleClass = c;
    postwindow_definepreferences();
}

t_postwindow *postwindow_get() {
    TESSEL_ASSERT_MAIN_THREAD();
    if (theConsole) return theConsole;
    if (!consoleClass) return nullptr;
    theConsole = static_cast<t_postwindow *>(object_new(gensym("nobox"), gensym("jtesselwindow")));
    if (!theConsole) return nullptr;
    // Runs only for a newly made console, as does the quit task below.
    postwindow_flushearly(theConsole);
    // Freed with the other quit tasks, its column widths written first.
    quittask_install(reinterpret_cast<method>(+[](void *) -> void * {
                         postwindow_free();
                         return nullptr;
                     }),
                     nullptr);
    return theConsole;
}

t_object *postwindow_makepatcher(t_postwindow *, void *, long sidebar) {
    const ConsoleSettings &s = consoleSettings();
    t_symbol *title = symbol_tr(sym("Tessel Runtime"));
    // The title is in quotes because it contains a blank and would otherwise split into two atoms.
    // The sidebar argument changes nothing but the toolbar.
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @title \"%s\" @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
        "@toolbarid %s @defaultfocusbox thetesselviewer",
        s.rect[0], s.rect[1], s.rect[2], s.rect[3], title->s_name, kConsoleBackground[0], kConsoleBackground[1],
        kConsoleBackground[2], kConsoleBackground[3], sidebar ? "tesselconsole" : "tesselwindow");
    t_object *patcher = app::newLockedPatcher(d, false);
    if (!patcher) return nullptr;
    // The box starts at 0, 0 and takes the window's width and height, 575 by 480 with the default
    // settings. Its varname must match the @defaultfocusbox above for it to get the focus.
    newobject_sprintf(patcher,
                      "@tesselclass tesselviewerbox @patching_rect %.6f %.6f %.6f %.6f @fontname %s @fontsize %.2f "
                      "@varname thetesselviewer",
                      0.0, 0.0, s.rect[2], s.rect[3], quoted(s.fontname)->s_name, s.fontsize);
    return patcher;
}

t_object *postwindow_imbed(t_object *patcher, t_symbol *name) {
    t_postwindow *x = postwindow_get();
    if (!x || !patcher) return nullptr;
    // The second atom is filled and counted only when a name is given; otherwise the view is made
    // from the patcher alone.
    t_atom args[2];
    atom_setobj(args, patcher);
    if (name) atom_setsym(args + 1, name);
    auto *view = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("patcherview"), name ? 2 : 1, args));
    if (!view) return nullptr;
    // Sent once, and only for the console's own patcher; views of other patchers do not set the
    // flag.
    if (patcher == x->patcher && !x->imbedded) {
        // Its window is kept when it is closed: closing only hides it.
        jpatcher_patchernotify(patcher, sym("imbed"));
        x->imbedded = 1;
    }
    object_attr_setobj(view, sym("owner"), &x->ob);
    object_attr_setlong(view, sym("listwindow"), 0);
    // Attachment and list entry belong together: consoleNotify ignores the "free" of a view that
    // is not listed, and detachViews reaches only listed ones.
    object_attach_byptr_register(x, view, sym("nobox"));
    linklist_append(x->views, view);
    return view;
}

void postwindow_clear() {
    // Off the main thread the clear is only queued, so the rows are still there when this returns.
    if (!systhread_ismainthread()) {
        defer_low(theConsole, reinterpret_cast<method>(+[](void *, t_symbol *, int16_t, t_atom *) -> void * {
                      postwindow_clear();
                      return nullptr;
                  }),
                  nullptr, 0, nullptr);
        return;
    }
    t_postwindow *x = postwindow_get();
    if (!x || !x->views || linklist_getsize(x->views) == 0) return;
    // Every view shows every row: the data view is emptied once for all.
    jdataview_clear(tesselviewer_dataview(x->viewer));
    // The data view uses the row pointers as its ids, so it is emptied before the rows are freed.
    tesselviewer_freerows(x->viewer);
    // The open row was freed with the others; left set, the next flush would append to it.
    x->openrow = nullptr;
}

void postwindow_free() {
    t_postwindow *x = theConsole;
    if (!x) return;
    // Written first, because consoleFree frees the dictionary. It also resets theConsole, so a
    // second call finds nothing to do.
    if (x->columnwidths) postwindow_writecolumnwidths(x->columnwidths);
    object_free(x);
}

// The text is a kernel block the caller frees, as saveto does; null means no console, no data
// view, no rows or no memory.
char *postwindow_alltext(t_postwindow *x) {
    t_jdataview *dv = x ? tesselviewer_dataview(x->viewer) : nullptr;
    if (!dv) return nullptr;
    // Rows still waiting in the batch are handed over first, or the newest posts would be missing
    // from the text.
    tesselviewer_addbatch(x->viewer);
    t_rowref *rows = jdataview_getallrows(dv);
    if (!rows) {
        // Without a view the rows are listed in posting order.
        const int64_t n = tesselviewer_numrows(x->viewer);
        // One zero-filled element more than there are rows keeps the list null-terminated. Of five
        // rows with two plain posts and showonlyerrors set, three are stored and rows[3] is null.
        rows = reinterpret_cast<t_rowref *>(sysmem_newptrclear(sizeof(t_rowref) * uint64_t(n + 1)));
        if (!rows) return nullptr;
        int64_t k = 0;
        for (int64_t i = 0; i < n; ++i) {
            t_postrow *r = tesselviewer_row(x->viewer, i);
            // Kind 0 is a plain post; errors, warnings and bugs pass the filter.
            if (!(x->showonlyerrors && r->kind == 0)) rows[k++] = r;
        }
    }
    char *text = rows[0] ? jdataview_rowstotext(dv, rows) : nullptr;
    // Frees only the array of pointers; the rows stay with the viewer.
    sysmem_freeptr(rows);
    return text;
}

} // namespace tessel::inspector

using namespace tessel::inspector;

void postwindow_show(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_postwindow *x = postwindow_get();
    if (!x || !x->patcher) return;
    // A view is made only when the patcher has none, and the saved widths are restored before it
    // exists so that it opens with them.
    if (!jpatcher_get_firstview(x->patcher)) {
        if (x->columnwidths) jdataview_restorecolumnwidths(tesselviewer_dataview(x->viewer), x->columnwidths);
        postwindow_imbed(x->patcher, nullptr);
    }
    object_method(x->patcher, gensym("vis"));
    ConsoleSettings &s = consoleSettings();
    // Asked again after "vis", since the view may have been made only just now.
    t_object *view = jpatcher_get_firstview(x->patcher);
    s.visibleview = view;
    // patcherviewInvis took a hidden view off the list and detached it, so it is entered again
    // when shown. A view just made by postwindow_imbed is listed already and must not be entered
    // twice.
    if (view && !inViewList(x, view)) {
        object_attach_byptr_register(x, view, gensym("nobox"));
        linklist_append(x->views, view);
    }
    s.visible = view != nullptr;
}

