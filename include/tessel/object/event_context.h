/* Event contexts: what the calling thread is handling right now (a click,
 * a key, a paint, a scheduler tick, the loading of a patcher ...). Contexts
 * nest per thread; each remembers the one current when it began. */
#ifndef TESSEL_OBJECT_EVENT_CONTEXT_H
#define TESSEL_OBJECT_EVENT_CONTEXT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Kinds; other values are open-ended (reported as "class_other"). */
enum {
    EVENTCONTEXT_CLASS_UNKNOWN = 0,
    EVENTCONTEXT_CLASS_STARTUP = 1,
    EVENTCONTEXT_CLASS_UI = 2,
    EVENTCONTEXT_CLASS_QUEUE = 3,
    EVENTCONTEXT_CLASS_SCHEDULER = 4,
    EVENTCONTEXT_CLASS_SYSQUEUE = 5,
    EVENTCONTEXT_CLASS_AUDIO = 6,
    EVENTCONTEXT_CLASS_MIDI = 7,
    EVENTCONTEXT_CLASS_LOADING = 8
};

/* Variants; other values are open-ended ("variant_other"). */
enum {
    EVENTCONTEXT_VARIANT_NONE = 0,
    EVENTCONTEXT_VARIANT_COMMAND = 256,
    EVENTCONTEXT_VARIANT_MOUSE = 512,
    EVENTCONTEXT_VARIANT_KEYBOARD = 768,
    EVENTCONTEXT_VARIANT_ENTERTEXT = 769,
    EVENTCONTEXT_VARIANT_PAINT = 770,
    EVENTCONTEXT_VARIANT_WINDOW = 771,
    EVENTCONTEXT_VARIANT_CONSTRUCTION = 1024,
    EVENTCONTEXT_VARIANT_LOADBANG = 1025,
    EVENTCONTEXT_VARIANT_TESSELTILDE = 1026,
    EVENTCONTEXT_VARIANT_ATSD = 1027
};

typedef struct _eventcontext {
    int32_t kind;
    int32_t variant;
    int32_t value;
    t_object *object;               /* what the event concerns, or null */
    struct _eventcontext *previous; /* the context current when this one began */
    uint32_t inuse;                 /* pool records: 1 while taken */
} t_eventcontext;

TESSEL_API t_eventcontext *eventcontext_get(void);
/* Makes the context current for the calling thread; returns the one that was. */
TESSEL_API t_eventcontext *eventcontext_set(t_eventcontext *ec);
TESSEL_API t_eventcontext *eventcontext_new(int32_t kind, int32_t variant, int32_t value, t_object *object);
TESSEL_API t_eventcontext *eventcontext_begin(int32_t kind, int32_t variant, int32_t value, t_object *object);
TESSEL_API void eventcontext_end(void);
TESSEL_API void eventcontext_free(t_eventcontext *ec);

TESSEL_END_DECLS

#endif
