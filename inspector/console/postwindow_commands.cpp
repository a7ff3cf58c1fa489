// The console's menu and toolbar commands, each with its enabler. A command
// is given in one of the console's views (its window's, or a sidebar's):
// that view, the "activeview" while the command runs, is the one whose
// selection it acts on. Main thread only.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "inspector/console/postwindow.h"
#include "inspector/console/tesselviewer.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/jmenu.h"
#include "tessel/inspector/console.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::inspector {

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// Null when no command is running and the console's window shows no view, so callers have to cope
// with a null view.
t_object *targetView(t_postwindow *x) { return x->activeview ? x->activeview : consoleSettings().visibleview; }

t_jdataview *dataviewOf(t_postwindow *x) { return tesselviewer_dataview(x->viewer); }

// The rows selected in the target view, in row order.
std::vector<t_postrow *> selectedRows(t_postwindow *x) {
    std::vector<t_postrow *> out;
    // The array ends with a null entry and belongs to the caller, so it is freed below; the rows
    // it points to stay the viewer's.
    t_rowref *rows = jdataview_getselectedinview(dataviewOf(x), targetView(x));
    for (t_rowref *r = rows; r && *r; ++r) out.push_back(static_cast<t_postrow *>(*r));
    if (rows) sysmem_freeptr(rows);
    return out;
}

// Tells the console's own window from a sidebar by comparing the target view with the first view
// of the console's patcher. False when either is missing.
bool inConsoleWindow(t_postwindow *x) {
    t_object *view = targetView(x);
    return view && x->patcher && view == jpatcher_get_firstview(x->patcher);
}

t_object *rootViewOf(t_object *view) {
    t_object *root = nullptr;
    // A view that does not answer leaves root null and then counts as its own root; a null view
    // gives null.
    if (view) object_method(view, sym("rootpatcherview"), &root);
    return root ? root : view;
}

// A command takes the request: its answer tells the view it was handled.
t_max_err handled(t_atom *rv) {
    // The answer atom is optional, so a command may be called without one.
    if (rv) atom_setlong(rv, 1);
    return KERNEL_ERR_NONE;
}

// ---- enablers ----

t_atom_long rowsSelected(t_postwindow *x, t_symbol *) {
    // Asks for the count alone, so a menu query builds no array of rows.
    return jdataview_getnumselectedinview(dataviewOf(x), targetView(x)) > 0 ? 1 : 0;
}

t_atom_long always(t_postwindow *, t_symbol *) { return 1; }

// Enabled for an empty selection, or for a single row whose object still lives. So 0 rows give 1,
// one row whose object was freed gives 0, and 3 rows give 0 whatever their objects.
t_atom_long revealEnabled(t_postwindow *x, t_symbol *) {
    const std::vector<t_postrow *> rows = selectedRows(x);
    return rows.empty() || (rows.size() == 1 && postrow_haslivingobject(rows[0])) ? 1 : 0;
}

// In a sidebar the command is always enabled, so dialog() has to check the selection again itself.
t_atom_long dialogEnabled(t_postwindow *x, t_symbol *s) { return inConsoleWindow(x) ? revealEnabled(x, s) : 1; }

// ---- commands ----

using Command = t_max_err (*)(t_postwindow *, t_symbol *, t_atom_long, t_atom *, t_atom *);

t_max_err copyRows(t_postwindow *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    std::vector<t_postrow *> rows = selectedRows(x);
    // With nothing selected the clipboard keeps what it holds.
    if (rows.empty()) return handled(rv);
    // The list is handed over without a count: the null marks its end.
    rows.push_back(nullptr);
    char *text = jdataview_rowstotext(dataviewOf(x), reinterpret_cast<t_rowref *>(rows.data()));
    if (text) {
        // Without a JUCE message manager the clipboard is left alone, but the text is still freed.
        if (juce::MessageManager::getInstanceWithoutCreating())
            juce::SystemClipboard::copyTextToClipboard(kernel::toolkitText(text));
        sysmem_freeptr(text);
    }
    return handled(rv);
}

t_max_err clearRows(t_postwindow *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    std::vector<t_postrow *> rows = selectedRows(x);
    // The drain appends later text to the open row. If that row is about to be freed the pointer
    // must go first; the next text then starts a new row.
    if (x->openrow && std::find(rows.begin(), rows.end(), x->openrow) != rows.end()) x->openrow = nullptr;
    // Frees the rows, so the pointers in the vector are dead afterwards. An empty selection passes
    // a count of 0, which the viewer ignores.
    tesselviewer_deleterows(x->viewer, reinterpret_cast<t_rowref *>(rows.data()), int64_t(rows.size()));
    return handled(rv);
}

t_max_err cutRows(t_postwindow *x, t_symbol *s, t_atom_long ac, t_atom *av, t_atom *rv) {
    // Copying has to come first, since clearing frees the rows and their text.
    copyRows(x, s, ac, av, rv);
    return clearRows(x, s, ac, av, rv);
}

t_max_err selectAll(t_postwindow *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    jdataview_selectallinview(dataviewOf(x), targetView(x));
    return handled(rv);
}

// Goes to the window of the console's own patcher, even when the command was given in a sidebar.
// Does nothing when there is no patcher, view or window.
void sendToFirstWindow(t_postwindow *x, const char *selector) {
    t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
    t_object *wind = nullptr;
    if (view) object_method(view, sym("getwind"), &wind);
    if (wind) object_method(wind, sym(selector));
}

t_max_err windSave(t_postwindow *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    sendToFirstWindow(x, "save");
    return handled(rv);
}

t_max_err windSaveAs(t_postwindow *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    sendToFirstWindow(x, "saveas");
    return handled(rv);
}

// The list has no column "order" of its own: sorting by time redraws.
t_max_err sortByTime(t_postwindow *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    t_jdataview *dv = dataviewOf(x);
    // Looked up first because setupDataView adds just "object" and "message"; the sort runs only
    // if such a column is there.
    if (jdataview_getnamedcolumn(dv, sym("order"))) jdataview_sort(dv, sym("order"), 1);
    jdataview_redrawrow(dv, nullptr);
    return handled(rv);
}

t_max_err showOnlyErrors(t_postwindow *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    // Kept in the console and not just in the list, because postwindow_newrow_taking reads it to
    // decide whether a new row is listed.
    x->showonlyerrors = x->showonlyerrors ? 0 : 1;
    // Rebuilds the list from the rows the viewer keeps, so rows hidden by the filter come back
    // when it is switched off.
    tesselviewer_relist(x->viewer, x->showonlyerrors != 0);
    jdataview_redrawrow(dataviewOf(x), nullptr);
    jmenu_command_setstate(sym("showonlyerrors"), x->showonlyerrors);
    return handled(rv);
}

t_max_err reveal(t_postwindow *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    const std::vector<t_postrow *> rows = selectedRows(x);
    // The first selected row in row order; postrow_reveal does nothing if its object is gone.
    if (!rows.empty()) postrow_reveal(rows[0]);
    return handled(rv);
}

t_max_err dialog(t_postwindow *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    const std::vector<t_postrow *> rows = selectedRows(x);
    // Needed although there is an enabler: in a sidebar that enabler answers 1 for any selection,
    // even an empty one.
    if (rows.empty() || !postrow_haslivingobject(rows[0])) return handled(rv);
    t_object *object = rows[0]->object;
    if (inConsoleWindow(x)) {
        // From the console's window the object's own patcher is brought up and its inspector
        // opened there.
        object_inspect(1, &object);
        return handled(rv);
    }
    t_object *box = nullptr;
    object_obex_lookup(object, sym("#B"), &box);
    t_atom a;
    // An object with no "#B" entry leaves box null and is sent itself.
    atom_setobj(&a, box ? box : object);
    // From a sidebar the request goes to the root view that holds it, so no other patcher is
    // revealed.
    object_method_typed(rootViewOf(targetView(x)), sym("inspector"), 1, &a, nullptr);
    return handled(rv);
}

// Clears the console whatever is selected, so neither the target view nor its selection is read.
t_max_err clearAll(t_postwindow *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    postwindow_clear();
    return handled(rv);
}

t_max_err closeSidebar(t_postwindow *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    if (t_object *root = rootViewOf(targetView(x))) object_method(root, sym("closesidebar"));
    return handled(rv);
}

// One command: the name it is registered and looked up under, what it does, and what decides
// whether it is enabled.
struct CommandRow {
    const char *name;
    Command action;
    t_atom_long (*enabler)(t_postwindow *, t_symbol *);
};

// Both the registration and updatecommand walk this table, so a command added here is known to
// both. Names must be unique, as the lookup stops at the first match.
const CommandRow kCommands[] = {
    {"cut", cutRows, rowsSelected},
    {"copy", copyRows, rowsSelected},
    {"clr", clearRows, rowsSelected},
    {"selectall", selectAll, always},
    {"windsave", windSave, always},
    {"windsaveas", windSaveAs, always},
    {"sortbytime", sortByTime, always},
    {"showonlyerrors", showOnlyErrors, always},
    {"reveal", reveal, revealEnabled},
    {"dialog", dialog, dialogEnabled},
    {"tesselclearall", clearAll, always},
    {"closesidebar", closeSidebar, always},
};

// A menu's or toolbar's query: the console's commands answer through their
// enablers ("showonlyerrors" is also ticked while on); others are left to
// the view.
t_atom_long updatecommand(t_postwindow *x, t_symbol *command, int32_t *enabled) {
    if (!command) return 0;
    for (const CommandRow &c : kCommands) {
        // Symbols are unique per string, so comparing pointers is enough.
        if (command != sym(c.name)) continue;
        const t_atom_long answer = c.enabler(x, command);
        // Written for the console's own commands even when the answer is 0. For an unknown command
        // it stays untouched, though the return value is 0 in both cases.
        if (enabled) *enabled = int32_t(answer);
        if (command == sym("showonlyerrors")) jmenu_command_setstate(command, x->showonlyerrors);
        return answer;
    }
    return 0;
}

// The cast drops the signature, so the compiler no longer checks that a function fits the way it
// will be called.
template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

} // namespace

void postwindow_addcommands(t_class *c) {
    // Registers each action along with its enabler, straight from the table.
    for (const CommandRow &row : kCommands) class_addcommand(c, fn(row.action), fn(row.enabler), nullptr, row.name);
    class_addmethod(c, fn(updatecommand), "updatecommand", ATOMTYPE_CANT, 0);
}

} // namespace tessel::inspector
