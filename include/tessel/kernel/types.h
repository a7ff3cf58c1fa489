/* The records every part of the interface shares: symbols, atoms, the object
 * header, message entries and the kernel's result codes. Fixed-width types
 * keep plug-ins and the runtime in agreement on every size. */
#ifndef TESSEL_KERNEL_TYPES_H
#define TESSEL_KERNEL_TYPES_H

#include <stddef.h>
#include <stdint.h>

#include "tessel/export.h"

TESSEL_BEGIN_DECLS

typedef int64_t t_atom_long;
typedef uint64_t t_atom_ulong;
typedef double t_atom_float;
typedef intptr_t t_ptr_int;
typedef uintptr_t t_ptr_uint;
typedef int64_t t_int64;
typedef int32_t t_int32;
typedef int16_t t_int16;
typedef uint32_t t_uint32;
typedef uint16_t t_uint16;
typedef uint8_t t_uint8;

/* A folder: 0 the default path, negative an entry of the path table,
 * positive an open container volume. */
typedef int16_t t_pathid;
/* A four-character code stored big-endian: file types, chunk tags. */
typedef uint32_t t_fourcc;

/* Results of the kernel and the object model. */
typedef t_atom_long t_max_err;
enum {
    KERNEL_ERR_NONE = 0,
    KERNEL_ERR_GENERIC = -1,
    KERNEL_ERR_INVALID_PTR = -2,
    KERNEL_ERR_DUPLICATE = -3,
    KERNEL_ERR_OUT_OF_MEM = -4
};
typedef t_atom_long KERNEL_ERR;

/* A method: called with the receiver first; the rest depends on its types. */
typedef void *(*method)(void *, ...);
typedef void *(*t_method)(void *, ...);

/* An interned name. Run-time symbols carry a private chain link after these
 * two words; static symbols are exactly these two words. */
typedef struct symbol {
    const char *s_name;
    void *s_thing;
} t_symbol;

/* Atom type tags. */
enum {
    ATOMTYPE_NOTHING = 0,
    ATOMTYPE_LONG = 1,
    ATOMTYPE_FLOAT = 2,
    ATOMTYPE_SYM = 3,
    ATOMTYPE_OBJ = 4,
    ATOMTYPE_DEFLONG = 5,
    ATOMTYPE_DEFFLOAT = 6,
    ATOMTYPE_DEFSYM = 7,
    ATOMTYPE_GIMME = 8,
    ATOMTYPE_CANT = 9,
    ATOMTYPE_SEMI = 10,
    ATOMTYPE_COMMA = 11,
    ATOMTYPE_DOLLAR = 12,
    ATOMTYPE_DOLLSYM = 13,
    ATOMTYPE_GIMMEBACK = 14
};
typedef int16_t ATOMTYPE;

struct object;

union word {
    t_atom_long w_long;
    double w_float;
    t_symbol *w_sym;
    struct object *w_obj;
};

/* A 16-bit type tag, then the 8-byte value. */
typedef struct atom {
    int16_t a_type;
    union word a_w;
} t_atom;

/* One message entry of a class: selector, function, at most 7 argument types
 * ended by ATOMTYPE_NOTHING. */
typedef struct messlist {
    t_symbol *m_sym;
    method m_fun;
    int8_t m_type[8];
} t_messlist;

/* The header at the start of every object. Classes whose instances are
 * header-only stop after o_magic. */
#define OBJECT_MAGIC 0x68CEBD9BULL
typedef struct object {
    t_messlist *o_messlist; /* entry 1 of the class's list; entry 0 holds the class */
    uint64_t o_magic;       /* OBJECT_MAGIC while alive, 0 once freed */
    void *o_inlet;          /* head of the inlet list */
    void *o_outlet;         /* head of the outlet list */
} t_object;

/* Opaque records of the kernel and the object model. */
typedef struct _class t_class;
typedef struct _hashtab t_hashtab;
typedef struct _hashtab_entry t_hashtab_entry;
typedef struct _linklist t_linklist;
typedef struct _llelem t_llelem;
typedef struct _dictionary t_dictionary;
typedef struct _binbuf t_binbuf;
typedef struct _atomarray t_atomarray;
typedef struct _string t_string;
typedef struct _outlet t_outlet;
typedef struct _inlet t_inlet;
typedef struct _clock t_clock;
typedef struct _qelem t_qelem;
typedef void *t_critical;
typedef void *t_systhread_mutex;

/* The value types of the drawing interface, which the application's
 * colours, the patcher's and the boxes' geometry speak as well. */
/* A colour: four channels, nominally 0..1. */
typedef struct _jrgba {
    double red;
    double green;
    double blue;
    double alpha;
} t_jrgba;

typedef struct _rect {
    double x;
    double y;
    double width;
    double height;
} t_rect;

typedef struct _pt {
    double x;
    double y;
} t_pt;

typedef struct _size {
    double width;
    double height;
} t_size;

/* An affine matrix: x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0. */
typedef struct _jmatrix {
    double xx;
    double yx;
    double xy;
    double yy;
    double x0;
    double y0;
} t_jmatrix;

/* Ownership flags of collections (hash tables, linked lists, dictionaries).
 * A value is owned unless REF or DATA is set; an owned value is freed as a
 * memory block with MEMORY, else as an object. */
enum {
    COLLFLAG_NONE = 0,
    COLLFLAG_REF = 0x1,      /* an object, not owned */
    COLLFLAG_DATA = 0x2,     /* not an object (symbol, integer, foreign data), never freed */
    COLLFLAG_MEMORY = 0x4,   /* a kernel memory block, freed with sysmem_freeptr */
    COLLFLAG_NONOTIFY = 0x100
};

/* Word-argument padding for the variadic calls that forward up to eight
 * words (object_method, linklist_methodall, ...): the macros of those calls
 * append zeros and keep the first eight, so a callee never reads a word the
 * caller did not pass. */
#define TESSEL_WORD_(a) ((void *)(intptr_t)(a))
#define TESSEL_EIGHT_WORDS_(a1, a2, a3, a4, a5, a6, a7, a8, ...)                                              \
    TESSEL_WORD_(a1), TESSEL_WORD_(a2), TESSEL_WORD_(a3), TESSEL_WORD_(a4), TESSEL_WORD_(a5), TESSEL_WORD_(a6), \
        TESSEL_WORD_(a7), TESSEL_WORD_(a8)

TESSEL_END_DECLS

#endif
