/* User gestures: one continuous action of the user on an interface object,
 * from the mouse press to the release. Objects that change many times
 * during a gesture subscribe to hear once, at its end (to record one undo
 * step). The current gesture belongs to the calling thread. */
#ifndef TESSEL_APP_USERGESTURE_H
#define TESSEL_APP_USERGESTURE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _usergesture t_usergesture;

/* The kind the box layer gives a mouse gesture. */
#define USERGESTURE_MOUSE 1

/* Opens a gesture of the kind on this thread, replacing (without ending)
 * one that was open. Returns the record. */
TESSEL_API t_usergesture *usergesture_begin(int32_t kind);
/* Calls the subscribers in the order they subscribed, each with its
 * argument, and closes this thread's gesture. Nothing when none is open. */
TESSEL_API void usergesture_end(void);
/* 1 when the pair was added to this thread's open gesture; 0 when no
 * gesture is open or the same function and argument are subscribed. */
TESSEL_API int32_t usergesture_add_loom_undo_subscriber(method fn, void *arg);
/* This thread's open gesture, or null; and its kind (0 without one). */
TESSEL_API t_usergesture *usergesture_current(void);
TESSEL_API int32_t usergesture_kind(t_usergesture *g);

TESSEL_END_DECLS

#endif
