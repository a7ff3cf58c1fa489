/* Attribute objects: a named, typed value of an owner object with its getter
 * and setter (atoms in, atoms out), its flags and the filters its value
 * passes through. The value lives in the owner at an offset ("attr_offset",
 * "attr_offset_array"), in the attribute itself ("attribute"), or per thread
 * ("attribute_threadspecific"). */
#ifndef TESSEL_OBJECT_ATTRIBUTE_H
#define TESSEL_OBJECT_ATTRIBUTE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Attribute flags. */
enum {
    ATTR_FLAG_NONE = 0,
    ATTR_FLAG_NO_GET = 0x1,
    ATTR_FLAG_NO_SET = 0x2,
    ATTR_FLAG_USER_NO_GET = 0x100,
    ATTR_FLAG_USER_NO_SET = 0x200,
    ATTR_FLAG_GET_TYPE_A = 0x10000, /* the get message has method type 65 */
    ATTR_FLAG_GET_TYPE_B = 0x20000, /* 66 */
    ATTR_FLAG_GET_TYPE_C = 0x40000, /* 67 */
    ATTR_FLAG_GET_TYPE_D = 0x80000, /* 68 */
    ATTR_FLAG_SET_TYPE_A = 0x1000000,
    ATTR_FLAG_SET_TYPE_B = 0x2000000,
    ATTR_FLAG_SET_TYPE_C = 0x4000000,
    ATTR_FLAG_SET_TYPE_D = 0x8000000,
    ATTR_FLAG_BOX = 0x10000000,          /* a common box attribute */
    ATTR_FLAG_SET_SINCE_CREATION = 0x20000000
};

/* getter(target, attribute, in/out count, in/out atoms): with a count and
 * atoms given, fills at most that many and sets the count; otherwise
 * allocates exactly what it has (the caller frees it). 0, -2 for a null
 * attribute, -4 when allocating failed (the count is then 0). */
typedef t_max_err (*t_attr_getter)(void *target, t_object *attr, t_atom_long *ac, t_atom **av);
/* setter(target, attribute, count, atoms). */
typedef t_max_err (*t_attr_setter)(void *target, t_object *attr, t_atom_long ac, t_atom *av);
/* A procedure filter: proc(target, attribute, count, atoms), may change the
 * atoms in place. */
typedef t_max_err (*t_attr_filter_proc)(void *target, t_object *attr, t_atom_long ac, t_atom *av);

/* Constructors; a null getter or setter takes the class's default. The type
 * is one of char, long, int32, atom_long, float32, float64, symbol, object,
 * pointer, atom, filepath. */
TESSEL_API t_object *attr_offset_new(const char *name, t_symbol *type, int32_t flags, method mget, method mset,
                                     int32_t offset);
TESSEL_API t_object *attr_offset_array_new(const char *name, t_symbol *type, int32_t size, int32_t flags,
                                           method mget, method mset, int32_t offsetcount, int32_t offset);
TESSEL_API t_object *attribute_new(const char *name, t_symbol *type, int32_t flags, method mget, method mset);

/* Filters. */
TESSEL_API t_object *attr_filter_clip_new(void);
TESSEL_API t_object *attr_filter_proc_new(method proc);
TESSEL_API t_max_err attr_addfilterset_clip(t_object *attr, double min, double max, int32_t usemin, int32_t usemax);
TESSEL_API t_max_err attr_addfilterget_clip(t_object *attr, double min, double max, int32_t usemin, int32_t usemax);
TESSEL_API t_max_err attr_addfilterset_clip_scale(t_object *attr, double scale, double min, double max, int32_t usemin,
                                                  int32_t usemax);
TESSEL_API t_max_err attr_addfilterget_clip_scale(t_object *attr, double scale, double min, double max, int32_t usemin,
                                                  int32_t usemax);
TESSEL_API t_max_err attr_addfilter_clip(t_object *attr, double min, double max, int32_t usemin, int32_t usemax);
TESSEL_API t_max_err attr_addfilter_clip_scale(t_object *attr, double scale, double min, double max, int32_t usemin,
                                               int32_t usemax);
TESSEL_API t_max_err attr_addfilterset_proc(t_object *attr, method proc);
TESSEL_API t_max_err attr_addfilterget_proc(t_object *attr, method proc);

TESSEL_END_DECLS

#endif
