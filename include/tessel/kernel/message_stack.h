/* The message stack: per-thread records of messages in flight, kernel
 * objects of the nobox classes "msg_stack", "msg_stack_node" and
 * "msg_stack_stats", so that other code can inspect them. The calling
 * thread's stack is also reached through the function bound to the symbol
 * "__MSG_STACK_CURRENT__". */
#ifndef TESSEL_KERNEL_MESSAGE_STACK_H
#define TESSEL_KERNEL_MESSAGE_STACK_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The calling thread's stack, made on first use. */
TESSEL_API t_object *msg_stack_current(void);
/* 1 when the object is the source of the calling thread's oldest message or
 * the destination of any message on its stack. */
TESSEL_API t_atom_long msg_stack_contains(t_object *x);
/* Start-up: the classes, the table of stacks and the hidden hook. */
TESSEL_API void msg_stack_setup(void);

TESSEL_END_DECLS

#endif
