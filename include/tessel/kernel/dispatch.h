/* Typed message dispatch: a selector and a list of atoms delivered to one
 * object. The method answering the selector is found (resolution), the atoms
 * are checked and converted against its declared argument types (coercion)
 * and its function is called with plain arguments. The getfn family hands
 * out the raw function of a selector for direct calls. */
#ifndef TESSEL_KERNEL_DISPATCH_H
#define TESSEL_KERNEL_DISPATCH_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Delivers the message; null when it was not delivered, else the method's
 * result. */
TESSEL_API void *typedmess(t_object *x, t_symbol *s, int16_t argc, t_atom *argv);
/* The entry that answers the selector, or null. With report set, a selector
 * that is neither a method nor an attribute is refused at once. */
TESSEL_API t_messlist *typedmess_resolve(t_object *x, t_symbol *s, int32_t report);
TESSEL_API void *typedmess_call(t_object *x, t_messlist *m, t_symbol *s, int16_t argc, t_atom *argv);

/* The function of a selector: getfn reports a missing method and gives
 * nullfn; zgetfn gives null silently; egetfn gives nullfn silently. An
 * invalid object gives nullfn and an internal error from all three. */
TESSEL_API method getfn(t_object *x, t_symbol *s);
TESSEL_API method zgetfn(t_object *x, t_symbol *s);
TESSEL_API method egetfn(t_object *x, t_symbol *s);
/* No checks: the object must be valid. Direct-call-only methods are found. */
TESSEL_API method getfn_lookup(t_object *x, t_symbol *s);

/* The do-nothing method: returns null whatever it is called with. */
TESSEL_API void *nullfn(void);

/* A ready-made "float" method: calls the object's "int" method with the
 * number truncated toward zero through a 32-bit integer. */
TESSEL_API void float_as_int(t_object *x, double f);

/* Typed callers: the atoms (already converted) become separate arguments,
 * floats as doubles and everything else as 64-bit words; 1 to 4 arguments
 * in any mix, 5 to 8 only without floats. The maker form passes no object. */
TESSEL_API void *typedcall_object(method f, t_object *x, t_symbol *s, int16_t n, t_atom *atoms);
TESSEL_API void *typedcall_maker(method f, t_symbol *s, int16_t n, t_atom *atoms);

TESSEL_END_DECLS

#endif
