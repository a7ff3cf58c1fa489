/* Calls kept from the older object interface for plug-ins written against
 * it: outlets and inlets made by type text or number, older object
 * creation, clocks set in 32-bit times, event numbers and a few values of
 * the runtime. Each is a thin layer over the current calls. */
#ifndef TESSEL_KERNEL_LEGACY_SHIMS_H
#define TESSEL_KERNEL_LEGACY_SHIMS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Outlets: typed by the text (untyped for null), or "bang", "int", "float"
 * and "list". */
TESSEL_API t_outlet *outlet_new(void *x, const char *s);
TESSEL_API t_outlet *bangout(void *x);
TESSEL_API t_outlet *intout(void *x);
TESSEL_API t_outlet *floatout(void *x);
TESSEL_API t_outlet *listout(void *x);
/* Sends the atoms as the message they make: one number as "int" or
 * "float", a symbol first as that selector, numbers first as "list". An
 * atom of another type sends nothing. */
TESSEL_API void *outlet_atoms(t_outlet *x, int16_t argc, t_atom *argv);

/* Inlets: untyped for null; else the message of the text mapped to the
 * owner's method of the same name. inlet4 names receiver, message and
 * selector. intin/floatin (1 to 9) map "int"/"float" to "in"/"ft" and n. */
TESSEL_API t_inlet *inlet_new(void *x, const char *s);
TESSEL_API t_inlet *inlet4(void *x, void *receiver, const char *msg, const char *sel);
TESSEL_API t_inlet *intin(void *x, int16_t n);
TESSEL_API t_inlet *floatin(void *x, int16_t n);

/* An instance of an older class from its handle (null: the class being
 * declared); an object made by the object maker's constructor for the
 * class name. */
TESSEL_API void *newobject(void *handle);
TESSEL_API void *newinstance(t_symbol *s, int16_t argc, t_atom *argv);

/* Clocks in 32-bit times. */
TESSEL_API void clock_xunset(t_clock *c);
TESSEL_API void clock_xset(t_clock *c, int32_t time);
TESSEL_API void clock_xdelay(t_clock *c, int32_t delay);
TESSEL_API int32_t gettime(void);
TESSEL_API int32_t getschedtime(void);
TESSEL_API int32_t getexttime(void);
TESSEL_API double gettime_forobject(t_object *x);
TESSEL_API int32_t clock_getextfmt(void);

/* Event numbers: one counter for the main thread (from 0), one shared by
 * the other threads (from 100,000). Advancing also clears the binding of
 * the empty symbol. */
TESSEL_API int32_t evnum_get(void);
TESSEL_API void evnum_incr(void);

TESSEL_API int16_t defvolume(void);
/* The runtime's version word (major in the high byte, minor in the low). */
TESSEL_API int16_t tesselversion(void);
TESSEL_API int32_t lockout_set(int32_t n);

TESSEL_END_DECLS

#endif
