// The Preferences window and the preference editors: the answers the class
// of `tessel` gives the inspector that shows its preferences, the window's
// one toolbar command, the menu of preference-editor patchers, and the
// window itself (a locked patcher whose inspector box lists every visible
// preference by category).
#pragma once

#include <string>
#include <vector>

#include "app/tessel_object.h"
#include "tessel/app/jmenu.h"

namespace tessel::app {

class PreferencesView;

// The inspector's direct methods on the class of `tessel`; registers the
// single inspector's class too.
void preferencesWindowAddMethods(t_class *c);

// "listeditors" and "editor" of `tessel`.
void *tessel_listeditors(t_tessel *x, t_jmenu *menu, t_jcommand *command);
void *tessel_editor(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// One row of the window: a visible attribute of the inspected object.
struct PreferenceRow {
    t_symbol *name;
    std::string label;
    std::string category;
    std::string style; // "onoff", "enum", "enumindex" or another (a text)
    std::vector<std::string> choices;
};
// The visible attributes of an object, grouped by category (categories in
// sorted order, the object's own order inside one).
std::vector<PreferenceRow> preferenceRows(t_object *x);
// The value of a row as text, and a text given back to the attribute: a
// text preference takes it whole, a number preference only numbers (a word
// is refused with an error). False when nothing was set.
std::string preferenceText(t_object *x, t_symbol *name);
bool preferenceSetText(t_object *x, t_symbol *name, const std::string &text);

// The window on `tessel`: opened (or brought to the front) by the
// "preferences" message through the single inspector.
void preferencesWindowShow(t_object *inspected);
bool preferencesWindowIsOpen();
// Closes it as its close box does.
void preferencesWindowClose();
// The window's patcher while it is open, and the rows a view of it shows
// (null without a view).
t_object *preferencesWindowPatcher();
PreferencesView *preferencesWindowView();
// The single inspector object (class "singleinspector" in "nobox"),
// null until a window was opened; the class is registered once.
t_object *preferencesInspector();
void preferencesInspectorClassInit();

} // namespace tessel::app
