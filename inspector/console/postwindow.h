// Inside view of the console: the console object "jtesselwindow" with its
// ring, line buffer and window, the list model "tesselviewer" with its rows
// ("postrow"), and the calls the console's files make of one another. There
// is one console per process, made on first use; everything here but the
// ring append runs on the main thread.
#pragma once

#include <cstdint>

#include "inspector/console/console_ring.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/graphics/types.h"
#include "tessel/kernel/types.h"

namespace tessel::inspector {

// The line the drain builds: at most 2,049 characters and the terminating
// zero.
constexpr int32_t kLineBufferSize = 2050;
// Rows are handed to the data view this many at a time.
constexpr int32_t kRowBatch = 128;
// A drain run takes at most this many entries, then asks to run again.
constexpr int32_t kDrainSlice = kRingSize;
constexpr double kRowHeightPerFontHeight = 1.5;

struct t_postrow;
struct t_tesselviewer;

struct t_postwindow {
    t_object ob;
    t_tesselviewer *viewer;
    t_object *patcher;   // the console patcher, made with the console; null once freed
    PostRing *ring;
    t_postrow *openrow;  // the row the next flush appends to, or null
    char line[kLineBufferSize];
    int32_t linelength;
    t_object *lineobject;
    int32_t linekind;
    t_symbol *linename;
    t_qelem *drain;
    t_dictionary *columnwidths; // read from the preference file, owned
    t_object *stepping;         // "sysqelem" running the drain while trace stepping
    t_clock *throttle;
    t_object *activeview;       // the view a command is given in
    t_linklist *views;          // views showing the console, not owned
    char showonlyerrors;
    char imbedded;
    // The font the font panel edits, applied by "fontinfochanged".
    t_symbol *fontname;
    double fontsize;
};

// One console row. Its id in the data view is the row itself.
struct t_postrow {
    t_object ob;
    t_object *object;  // the posting object, null once it was freed
    t_symbol *name;
    char *text;        // owned
    int32_t kind;
    int32_t namewidth; // width of the painted name part, -1 until painted
    int32_t order;     // rows the viewer had made before this one
    // The rows of one posting object, chained for its "free".
    t_postrow *objprev, *objnext;
};

// The process-wide settings of the console.
struct ConsoleSettings {
    t_symbol *fontname = nullptr; // "Arial" once the preferences are defined
    double fontsize = 12;
    double rect[4] = {730, 100, 575, 480};
    t_object *visibleview = nullptr; // the window's view while it is open
    bool visible = false;
};
ConsoleSettings &consoleSettings();

// ---- the console object (postwindow.cpp) ----

// The console, or null before it is made (any thread).
t_postwindow *postwindow_current();
// The console, made (and handed the early posts) on first use.
t_postwindow *postwindow_get();
void postwindow_initclass();
void postwindow_clear();
void postwindow_free();
t_object *postwindow_imbed(t_object *patcher, t_symbol *name);
t_object *postwindow_makepatcher(t_postwindow *x, void *ignored, long sidebar);
// Every row as text, one line per row; null without rows.
char *postwindow_alltext(t_postwindow *x);

// ---- posting and the drain (console_entry.cpp, postwindow_drain.cpp) ----

// The name the console shows for a posting object.
t_symbol *postwindow_objectname(t_object *x);
void postwindow_append(t_postwindow *x, t_object *object, t_symbol *name, int32_t kind, int32_t flags,
                       const char *text);
void postwindow_buffer_early(t_object *object, int32_t kind, int32_t flags, const char *text);
// Moves the early posts into the console's ring and makes the console the
// one posts go to, both under the early list's lock, so that no later post
// overtakes an early one.
void postwindow_flushearly(t_postwindow *x);
// Makes the console the one posts go to no more; returns once no post is
// appending to its ring.
void postwindow_unpublish(t_postwindow *x);
void postwindow_drain(t_postwindow *x);
// The throttle clock's task.
void postwindow_throttle(t_postwindow *x);

// ---- the viewer and its rows (tesselviewer.cpp) ----

void tesselviewer_initclass();
void postrow_initclass();
t_tesselviewer *tesselviewer_new();
t_jdataview *tesselviewer_dataview(t_tesselviewer *v);
// Makes a row and batches it for the data view; the row is returned.
t_postrow *postwindow_newrow(t_postwindow *x, t_object *object, t_symbol *name, const char *text, int32_t kind);
// The same with a kernel block of text the row takes over (null: nothing
// was taken, the block is still the caller's).
t_postrow *postwindow_newrow_taking(t_postwindow *x, t_object *object, t_symbol *name, char *text, int32_t kind);
void postwindow_appendtorow(t_postwindow *x, t_postrow *row, const char *text);
// Hands the batched rows to the data view and shows the last of them.
void tesselviewer_addbatch(t_tesselviewer *v);
// Every row, in posting order.
int64_t tesselviewer_numrows(t_tesselviewer *v);
t_postrow *tesselviewer_row(t_tesselviewer *v, int64_t index);
// Frees every row (the data view is the caller's to empty).
void tesselviewer_freerows(t_tesselviewer *v);
// Frees the given rows: out of the list, the data view and their objects'
// chains.
void tesselviewer_deleterows(t_tesselviewer *v, t_rowref *rows, int64_t count);
// Takes the data view's rows away and lists again the rows that pass the
// show-only-errors switch, in posting order.
void tesselviewer_relist(t_tesselviewer *v, bool onlyErrors);
void tesselviewer_setfont(t_tesselviewer *v, t_symbol *name, double size);
// Double click and "reveal": the row's object shown and marked with its
// text.
void postrow_reveal(t_postrow *row);
bool postrow_haslivingobject(const t_postrow *row);

// ---- revealing (reveal.cpp) ----

// object_show without opening anything: the objects are marked only in a
// view that shows their patcher already.
void object_show_invisible(long count, t_object **objects);

// ---- the box (tesselviewerbox.cpp) ----

void tesselviewerbox_initclass();

// ---- the preferences (postwindow_preferences.cpp) ----

void postwindow_definepreferences();
// "tesselwindow.tesselpref": the column widths, read (null when missing)
// and written.
t_dictionary *postwindow_readcolumnwidths();
void postwindow_writecolumnwidths(t_dictionary *widths);

// ---- commands (postwindow_commands.cpp) ----

void postwindow_addcommands(t_class *c);

} // namespace tessel::inspector
