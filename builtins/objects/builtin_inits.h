// The init functions of the built-in classes, and the creators that the
// old-form creator table and the registration share. Each init function
// declares one class (or one family) and keeps its record in a global of
// its own; builtin_objects_initclasses calls them in the fixed order.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::builtins {

// Registers every built-in class in its order (near the end of start-up).
void builtin_objects_initclasses();
// The old-form creator table: the messages of the object bound to "#N"
// (while the global application object is made).
void creator_table_init();

void menubar_initclass();
void loadbang_initclass();
void closebang_initclass();
void freebang_initclass();
void active_initclass();
void send_initclass();
void receive_initclass();
void value_initclass();
void print_initclass();
void abs_initclass();
void accum_initclass();
void change_initclass();
void int_initclass();
void bag_initclass();
void bangbang_initclass();
void gate_initclass();
void grab_initclass();
void error_initclass();
// Also called early in start-up, before the timing system.
void key_initclass();
void keyup_initclass();
void pack_initclass();
void pcontrol_initclass();
void pvar_initclass();
void unpack_initclass();
void trigger_initclass();
void thispatcher_initclass();
void route_initclass();
void messfilt_initclass();
void switch_initclass();
void stripnote_initclass();
void random_initclass();
// The expression classes.
void expr_initclass();
void if_initclass();
// The operator classes, registered early in start-up.
void operator_classes_init();

// Classes made on their first use, through the creator table.
void *float_create(double value);
void *unpack_create(t_symbol *s, t_atom_long argc, t_atom *argv);
void *swap_create(t_symbol *s, t_atom_long argc, t_atom *argv);
void *select_create(t_symbol *s, t_atom_long argc, t_atom *argv);
void *stripnote_create();
void *opened_create(t_symbol *type, t_symbol *patcherName);
void *picture_create();

// The open handlers: hands a file to every "opened" object of its type;
// whether any took it. Installed into the document opener at start-up.
int16_t openfile_byhandlers(const char *name, t_pathid path, t_fourcc type);
void opened_installhandlers();

} // namespace tessel::builtins
