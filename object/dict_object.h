// Inside view of the dict and dictwrap classes: their shared instance record
// and the operations both classes answer, each returning its result so that
// "dict" can send it from an outlet and "dictwrap" hand it back.
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

struct t_dict_object {
    t_object ob;
    t_outlet *outlets[4]; // dict only: dictionary, values, keys, names
    void *proxy;          // dict only: inlet 1
    int32_t inletNumber;
    t_symbol *name;
    t_dictionary *dictionary; // the registered dictionary; one count is ours
    t_object *editor;
    char embed;
    char quiet;
    t_object *text;     // dictwrap: the last "stringify" result, owned
    t_symbol *lastFile; // the full path of the last successful write
    char wrap;          // a dictwrap
};

namespace tessel::object {

// The classes, made together on first use (the object system's "dict" step).
void dictClassesSetup();
t_class *dictClass();
t_class *dictwrapClass();
bool isDictObject(const void *o);

// The shared constructor and free method; wrap selects dictwrap.
void *dictObjectNew(bool wrap, t_atom_long argc, t_atom *argv);
void dictObjectFree(t_dict_object *x);
// The "name" setter: binds the dictionary registered under the name.
t_max_err dictSetName(t_dict_object *x, t_symbol *name);

// "modified" from the changed dictionary (and from ours when that was a
// nested one), then from every object bound to the same name.
void dictNotify(t_dict_object *x, t_dictionary *changed);

// A stored argument: dictionaries named by reference, dictwraps, nested
// dictionaries and strings become copies the dictionary will own.
t_atom dictConvertValue(const t_atom &a);

// The value of a key path, after the checks of "get": false (after the
// error) when there is none. The atoms point into the dictionary.
bool dictGet(t_dict_object *x, const t_atom *key, t_atom_long *ac, t_atom **av);
// "set" (create off) and "replace" (create on).
void dictSet(t_dict_object *x, t_atom_long argc, t_atom *argv, bool create);
void dictAppend(t_dict_object *x, t_atom_long argc, t_atom *argv);
// 0 after removing (or quietly failing), -1 after the error.
t_max_err dictRemove(t_dict_object *x, const t_atom *key);
bool dictContains(t_dict_object *x, const t_atom *key);
// The count of "getsize"; -1 when the path cannot be walked.
t_atom_long dictGetSize(t_dict_object *x, const t_atom *key);
// The type name of "gettype", or null when the path cannot be walked.
t_symbol *dictGetType(t_dict_object *x, const t_atom *key);
std::vector<t_symbol *> dictGetKeys(t_dict_object *x, bool sorted);
std::vector<t_symbol *> dictGetNames(bool all);
void dictClear(t_dict_object *x);
// "clone" and "dictionary": copies the named dictionary into ours.
void dictCloneFrom(t_dict_object *x, t_symbol *name);
void dictParse(t_dict_object *x, t_atom_long argc, t_atom *argv);
void dictSetParse(t_dict_object *x, t_atom_long argc, t_atom *argv);

// Files: "read"/"readany"/"import" and "write"/"export"/"writeagain".
// name may be null (then a dialog asks). 0 on success.
t_max_err dictRead(t_dict_object *x, t_symbol *message, t_symbol *name);
t_max_err dictWrite(t_dict_object *x, t_symbol *name);
t_max_err dictWriteAgain(t_dict_object *x);
// Completes a file name's suffix for the type ('JSON', 'YAML' or 0, which
// the name then decides); the type chosen is written back.
void dictCompleteSuffix(char *name, size_t size, t_fourcc *type);

// Colls.
void dictPullFromColl(t_dict_object *x, t_symbol *name);
void dictPushToColl(t_dict_object *x, t_symbol *name);

// The editor.
void dictEdit(t_dict_object *x);
// The editor closed; `closing` is the editor telling it (freeing itself), or null.
void dictEditorClose(t_dict_object *x, t_object *closing);

} // namespace tessel::object

// The object system's start-up step for the two classes.
void dict_setup(void);
