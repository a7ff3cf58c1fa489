// Inside view of the preferences: the shared on/off accessors, the class
// forms of the definitions, the runtime's own list, and the preference
// file's read, write and watchers. Main thread only.
#pragma once

#include <vector>

#include "tessel/app/preferences.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

// Called after an on/off preference was set, with its attribute and value.
using PreferenceNotifier = void (*)(t_object *attr, t_atom_long value);

// The accessors of on/off preferences: the byte at the attribute's
// "optionpointer", answered as one long atom; setting it stores the first
// atom's value truncated to a byte (no atom: 0), then calls the notifier.
t_max_err onOffGet(void *target, t_object *attr, t_atom_long *argc, t_atom **argv);
t_max_err onOffSet(void *target, t_object *attr, t_atom_long argc, t_atom *argv);

// The names of the preferences in the order they were first defined: the
// order of their class's attribute list, in which the file lists them.
std::vector<t_symbol *> &preferenceDefinitionOrder();

t_object *classPreferenceDefine(t_class *c, const char *name, const char *type, const char *label, const char *style,
                                const char *category, int32_t attrflags, method getter, method setter,
                                int32_t flags);
t_object *classOptionDefine(t_class *c, const char *name, const char *label, const char *category,
                            uint8_t *optionpointer, PreferenceNotifier notifier, int32_t flags);

// The application's own preferences, defined while the class of `tessel`
// is declared, and the defaults applied once `tessel` exists and whenever
// the file cannot be used.
void preferences_definelist(t_class *c);
void preferences_setdefaults();

// Read once during start-up; written at shutdown and after each burst of
// changes of saved preferences.
void preferences_read();
void preferences_save();
// At shutdown: the watcher is freed, the file written, the dictionaries
// of the read released.
void preferences_shutdown();

// Watcher functions, told function(event, folder) after each read (1) and
// each write (2), in the order they were added.
using PreferenceWatcherFunction = void (*)(int32_t event, t_pathid folder);
void preferences_addwatcher(PreferenceWatcherFunction f);

// Hands the "refreshrate" preference to the pump of the application
// object (its setter does, and so does the object when it is made).
void applyRefreshRate();

// What other parts of the runtime read of the application's preferences.
bool crashRecoveryNever();
bool schedulerStopDisabled();

constexpr const char *kPreferenceFileName = "tesselpreferences.tesselpref";

} // namespace tessel::app
