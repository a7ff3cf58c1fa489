/* Parameter-enabled boxes: a box whose value a user automates, stores or
 * shows in units owns a parameter object (kept in its obex under
 * "_parameter") and takes part in the parameter hub of its top patcher.
 * Every function takes the box first; status results are 0 for success and
 * -1 for failure or a box that is not parameter-enabled. */
#ifndef TESSEL_PARAMS_PARAMETER_H
#define TESSEL_PARAMS_PARAMETER_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Parameter types. Float, Int and Enum are numeric and run through the
 * range and the value curve; Blob and File are opaque atom lists. */
enum {
    PARAM_TYPE_FLOAT = 0,
    PARAM_TYPE_INT = 1, /* at most 255 wide */
    PARAM_TYPE_ENUM = 2,
    PARAM_TYPE_BLOB = 3,
    PARAM_TYPE_FILE = 4
};

/* How a numeric value is shown as text. */
enum {
    PARAM_UNITSTYLE_INT = 0,
    PARAM_UNITSTYLE_FLOAT = 1,
    PARAM_UNITSTYLE_TIME = 2,
    PARAM_UNITSTYLE_HZ = 3,
    PARAM_UNITSTYLE_DB = 4,
    PARAM_UNITSTYLE_PERCENT = 5,
    PARAM_UNITSTYLE_PAN = 6,
    PARAM_UNITSTYLE_SEMITONES = 7,
    PARAM_UNITSTYLE_MIDI = 8,
    PARAM_UNITSTYLE_CUSTOM = 9,
    PARAM_UNITSTYLE_NATIVE = 10
};

enum {
    PARAM_MODMODE_NONE = 0,
    PARAM_MODMODE_UNIPOLAR = 1,
    PARAM_MODMODE_BIPOLAR = 2,
    PARAM_MODMODE_ADDITIVE = 3,
    PARAM_MODMODE_ABSOLUTE = 4
};

enum {
    PARAM_VISIBILITY_AUTOMATED = 0, /* "Automated and Stored" */
    PARAM_VISIBILITY_STORED = 1,    /* "Stored Only" */
    PARAM_VISIBILITY_HIDDEN = 2     /* "Hidden" */
};

/* Indices naming parameter settings in getinfo, setinfo and notify. */
enum {
    PARAM_INFO_MAXVAL = 0,
    PARAM_INFO_TYPE = 1,
    PARAM_INFO_TYPE_ENABLE = 2,
    PARAM_INFO_ORDER = 3,
    PARAM_INFO_LONGNAME = 4,
    PARAM_INFO_SHORTNAME = 5,
    PARAM_INFO_MMIN = 6,
    PARAM_INFO_MMAX = 7,
    PARAM_INFO_ENUM = 8,
    PARAM_INFO_MODMODE = 9,
    PARAM_INFO_MODMIN = 10,
    PARAM_INFO_MODMAX = 11,
    PARAM_INFO_INITIAL_ENABLE = 12,
    PARAM_INFO_INITIAL = 13,
    PARAM_INFO_INITIAL_EDITABLE = 14,
    PARAM_INFO_UNITSTYLE = 15,
    PARAM_INFO_EXPONENT = 16,
    PARAM_INFO_STEPS = 17,
    PARAM_INFO_SPEEDLIM = 18,
    PARAM_INFO_UNITS = 20,
    PARAM_INFO_INFO = 21,
    PARAM_INFO_FOCUS = 22,
    PARAM_INFO_INVISIBLE = 23,
    PARAM_INFO_AUTOMATION_VALUE = 24,
    PARAM_INFO_AUTOMATION_STATE = 25,
    PARAM_INFO_MODULATION_VALUE = 26,
    PARAM_INFO_DIRTY = 27,
    PARAM_INFO_ASSIGNMENT_TEXT_MIDI = 28,
    PARAM_INFO_ASSIGNMENT_TEXT_KEY = 29,
    PARAM_INFO_ASSIGNMENT_TEXT_MACRO = 30,
    PARAM_INFO_LEARNING_MODE = 31,
    PARAM_INFO_FILEREF_PATH = 32,
    PARAM_INFO_FILEREF_DISPLAYPATH = 33,
    PARAM_INFO_FILEREF_DISPLAYNAME = 34,
    PARAM_INFO_DEVICESTATE = 35, /* no attribute: the hub's device state */
    PARAM_INFO_DEFER = 36,
    PARAM_INFO_MAPPING_INDEX = 37,
    PARAM_INFO_NOBLOBCACHE = 38
};

/* What object_parameter_notify found for the box: the setting's index (-1
 * when nothing was recognised) and its value (a kernel block the caller
 * frees). */
typedef struct _param_notify_data {
    int32_t index;
    int32_t argc;
    t_atom *argv;
} t_param_notify_data;

/* Preparing, enabling and releasing. A box class's constructor calls
 * object_parameter_init (-1 for a dead object or one without an obex) and
 * its free function object_parameter_free. */
TESSEL_API t_atom_long object_parameter_init(t_object *x, t_atom_long type);
TESSEL_API t_atom_long object_parameter_dictionary_process(t_object *x, t_dictionary *d);
TESSEL_API t_atom_long object_parameter_free(t_object *x);
/* Run for every new instance of a class the kernel made parameter-enabled. */
TESSEL_API t_max_err object_parameter_autoinit(t_object *x);
/* The box's parameter object, or null; obtain makes it when create is set. */
TESSEL_API t_object *object_parameter_lookup(t_object *x);
TESSEL_API t_object *object_parameter_obtain(t_object *x, t_atom_long create);
/* The hub of the object's top patcher, or null. */
TESSEL_API t_object *object_parameter_gethub(t_object *x);
/* The same, as the patcher document names it. */
TESSEL_API t_object *jpatcher_get_parameterhub(t_object *patcher);

/* A box's "notify" calls this first: true when the notification was the
 * parameter system's (the box need not treat it further). */
TESSEL_API t_atom_long object_parameter_notify(t_object *x, t_symbol *s, t_symbol *msg, void *sender, void *data,
                                               t_param_notify_data *pnd);
TESSEL_API t_max_err object_parameter_getinfo(t_object *x, t_atom_long index, t_atom_long *ac, t_atom **av);
TESSEL_API t_max_err object_parameter_setinfo(t_object *x, t_atom_long index, t_atom_long ac, t_atom *av);
TESSEL_API t_max_err object_parameter_wants_focus(t_object *x);
TESSEL_API t_atom_long object_parameter_is_automated(t_object *x);
TESSEL_API t_atom_long object_parameter_get_order(t_object *x);
TESSEL_API t_atom_long object_parameter_is_in_tesseltilde(t_object *x);
TESSEL_API t_atom_long object_parameter_is_in_Loom(t_object *x);
TESSEL_API t_atom_long object_parameter_is_initialized(t_object *x);
/* True while parameter_enable is on and the box has a parameter object. */
TESSEL_API t_atom_long object_parameter_is_parameter(t_object *x);
/* Text and value in the parameter's unit style; string_get's text is a new
 * 256-byte kernel block the caller frees. */
TESSEL_API t_max_err object_parameter_stringtovalue(t_object *x, double *value, const char *text);
TESSEL_API t_max_err object_parameter_string_get(t_object *x, double value, char **text);

/* The value path. The box reports its changes (value_changed) and takes
 * values through its "setvalueof"; value_set modes: 0 from the normalised
 * value, 1 from the real one, 2 read both, 3 and 4 as 0 and 1 without
 * notifying. value_get which: 1 the automation value, 2 leaves *out, else
 * the live value; form: 0 normalised, 2 curved, else linear. */
TESSEL_API void object_parameter_value_changed(t_object *x, t_atom_long flag);
TESSEL_API void object_parameter_value_changed_nonotify(t_object *x, t_atom_long flag);
TESSEL_API t_max_err object_parameter_value_getvalueof(t_object *x, t_atom_long *ac, t_atom **av);
TESSEL_API t_max_err object_parameter_value_setvalueof(t_object *x, t_atom_long ac, t_atom *av, t_atom_long flag);
TESSEL_API t_max_err object_parameter_value_setvalueof_nonotify(t_object *x, t_atom_long ac, t_atom *av,
                                                               t_atom_long flag);
TESSEL_API t_max_err object_parameter_current_to_initial(t_object *x);
TESSEL_API t_max_err object_parameter_value_get(t_object *x, t_atom_long which, t_atom_long form, double *out);
TESSEL_API t_max_err object_parameter_value_set(t_object *x, t_atom_long mode, double *normalized, double *real,
                                                t_atom_long flag);

/* Class set-up: class_parameter_init gives a box class "parameter_enable";
 * class_parameter_addmethod registers a value message through the standard
 * wrappers. Flags: 0x8000 the function is the entry itself; 0x4 the first
 * extra argument is the entry and the function the real method; else 0x1
 * a pre-method and 0x2 a post-method follow; then the argument types,
 * ended by 0. -2 for a null class. */
TESSEL_API void class_parameter_init(t_class *c);
TESSEL_API t_max_err class_parameter_addmethod(t_class *c, method m, const char *name, t_atom_long flags, ...);
TESSEL_API t_max_err parameter_default_anything(t_object *x, t_symbol *s, t_atom_long ac, t_atom *av);
TESSEL_API t_max_err parameter_default_float(t_object *x, double f);
TESSEL_API t_max_err parameter_default_int(t_object *x, t_atom_long n);
TESSEL_API t_max_err parameter_default_bang(t_object *x);

/* The named colours of parameter interface objects. */
TESSEL_API void param_global_initializecolors(void);
TESSEL_API t_max_err class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname);
TESSEL_API t_max_err object_parameter_color_get(t_object *x, t_symbol *colorname, t_jrgba *color);

TESSEL_END_DECLS

#endif
