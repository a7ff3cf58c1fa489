/* A fixed-capacity ring of fixed-size elements that one thread fills and one
 * other thread empties without any lock. Each side publishes its progress
 * through its own counter, raised by 2 per element (odd while copying). */
#ifndef TESSEL_RUNTIME_LOCKFREE_QUEUE_H
#define TESSEL_RUNTIME_LOCKFREE_QUEUE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _lockfreequeue {
    int32_t write_counter; /* raised by the pusher only */
    int32_t read_counter;  /* raised by the popper only */
    int32_t capacity;      /* slots, a power of two */
    int32_t twice_capacity;
    int32_t element_size;  /* the slot stride, a power of two */
    char *elements;        /* capacity slots of element_size bytes */
    int32_t copy_size;     /* bytes copied per element: the size asked for */
} t_lockfreequeue;

/* Results of push and pop. */
enum {
    LOCKFREEQUEUE_OK = 0,
    LOCKFREEQUEUE_FULL_OR_EMPTY = 1,
    LOCKFREEQUEUE_BUSY = 2
};

TESSEL_API t_lockfreequeue *lockfreequeue_new(int32_t capacity, int32_t elementsize);
TESSEL_API int32_t lockfreequeue_push(t_lockfreequeue *q, const void *element);
TESSEL_API int32_t lockfreequeue_pop(t_lockfreequeue *q, void *element);
TESSEL_API void lockfreequeue_free(t_lockfreequeue *q);
TESSEL_API t_max_err lockfreequeue_setsize(t_lockfreequeue *q, int32_t capacity, int32_t elementsize);
TESSEL_API void lockfreequeue_freebuffer(t_lockfreequeue *q);

TESSEL_END_DECLS

#endif
