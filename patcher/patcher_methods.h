// The message handlers of the class "jpatcher", each defined beside the
// work it does and registered in one place (patcher_class.cpp). Direct
// messages take plain arguments and out-pointers; typed ones the selector
// and atoms.
#pragma once

#include <string>

#include "patcher/patcher_record.h"

namespace tessel::patcher {

// Ids, references and notifications.
void *deleteobjMethod(t_jpatcher *x, t_object *box);
void *patchernotifyMethod(t_jpatcher *x, t_symbol *msg);
void *getnamedboxMethod(t_jpatcher *x, t_symbol *name);
t_max_err baglinesMethod(t_jpatcher *x, void *boxOrRef, t_atom_long *ac, t_atom **av);
t_max_err restorelinesMethod(t_jpatcher *x, t_atom_long ac, t_atom *av);

// Frees the cords on an outlet or inlet of the box that is about to go.
void *freelinesconnectedtoMethod(t_jpatcher *x, t_object *box, void *unused, void *outletOrInlet);

// Making boxes.
// "newobject" with a box dictionary B already found (the "box" of its
// wrapper, or the wrapper itself): the box made of B in rv, or null. A file's
// reader, whose B is the file dictionary's own, says whether an object box's
// class defaults would only be heard again
// (objectBoxDefaultsAreStartingValues): they are then put off.
t_max_err newObjectFromBoxDictionary(t_jpatcher *p, t_dictionary *b, t_atom *rv, bool quietDefaults = false);
void *legacyWordMethod(t_jpatcher *x, t_symbol *word, t_atom_long argc, t_atom *argv);
void *makeviewMethod(t_jpatcher *x, t_object *owner);
void *getoverriddenprototypeMethod(t_jpatcher *x, t_class *c);
void *objectnameMethod(t_jpatcher *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// Load and close order.
void *loadbangMethod(t_jpatcher *x);
void *closebangMethod(t_jpatcher *x);
void *popMethod(t_jpatcher *x, t_atom_long show);
void *getnextloadbangMethod(t_jpatcher *x, t_object **out);
void *setnextloadbangMethod(t_jpatcher *x, t_object *next);

// Writing.
t_max_err appendtodictionaryMethod(t_jpatcher *x, t_dictionary *d);

// Walks and small queries.
void *traverseMethod(t_jpatcher *x, method fn, void *arg, t_atom_long *result);
void *traverseuniqueMethod(t_jpatcher *x, method fn, void *arg, t_hashtab *visited, t_atom_long *result);
void *traverseclearMethod(t_jpatcher *x);
void *getparentMethod(t_jpatcher *x, t_object **out);
void *getvnewobjMethod(t_jpatcher *x, t_object **out);
void *getvnewobjparentMethod(t_jpatcher *x, t_object **out);
void *getcompiledflagMethod(t_jpatcher *x, t_atom_long *out);
void *setcompiledflagMethod(t_jpatcher *x, t_atom_long on);
void *getdspchainMethod(t_jpatcher *x, t_object **out);
void *setdspchainMethod(t_jpatcher *x, t_object *chain);
void *getfreedMethod(t_jpatcher *x, t_atom_long *out);
void *getlockedMethod(t_jpatcher *x, t_atom_long *out);
void *getassocMethod(t_jpatcher *x, t_object **out);
void *setassocMethod(t_jpatcher *x, t_object *assoc);
void *subpatcherMethod(t_jpatcher *x, t_atom_long index, void *arg);
void *dumpboxesMethod(t_jpatcher *x);

// Window, file and container messages in the form the file road needs.
void *visMethod(t_jpatcher *x);
void *filenameMethod(t_jpatcher *x, t_symbol *name, t_atom_long vol, t_atom_long format);
void *dirtyMethod(t_jpatcher *x);
void *cleanMethod(t_jpatcher *x);
void *frontcollMethod(t_jpatcher *x, t_object *collective, t_atom_long noclose);
void *setcollMethod(t_jpatcher *x, t_object *collective);
void *setclassnamespaceMethod(t_jpatcher *x, t_symbol *ns);
void *getdontshowsubpatcherMethod(t_jpatcher *x);
void *setdontshowsubpatcherMethod(t_jpatcher *x, void *ignored, t_atom_long on);

// The name of the patcher's help file, and "helpname" writing it into a
// buffer of MAX_PATH_CHARS bytes.
std::string helpName(t_jpatcher *x);
void *helpnameMethod(t_jpatcher *x, char *buffer);

} // namespace tessel::patcher
