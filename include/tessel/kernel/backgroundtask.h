/* Background tasks: a function, then a completion function, run on one of
 * four long-lived worker threads, first come first served. Both run on the
 * worker thread; a completion that must reach the main thread sends itself
 * there (defer_low). A task is named by an opaque handle that is never
 * reused, so a handle of a finished task finds nothing. */
#ifndef TESSEL_KERNEL_BACKGROUNDTASK_H
#define TESSEL_KERNEL_BACKGROUNDTASK_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _backgroundtask t_backgroundtask;

/* task and completion are called as fn(owner, args, task). Results: 0, or
 * -1 when the task cannot be made or the system is shutting down. */
TESSEL_API t_max_err backgroundtask_execute(void *owner, void *args, method task, method completion,
                                            t_backgroundtask **out, int32_t flags);
/* The task sends selector with the atoms to object; the completion sends
 * completion_selector with its atoms to completion_object (when not null). */
TESSEL_API t_max_err backgroundtask_execute_method(t_object *object, t_symbol *selector, int32_t argc, t_atom *argv,
                                                   t_object *completion_object, t_symbol *completion_selector,
                                                   int32_t completion_argc, t_atom *completion_argv,
                                                   t_backgroundtask **out, int32_t flags);
/* 0 once a waiting or running task has finished; -1 when it is neither. */
TESSEL_API t_max_err backgroundtask_join(t_backgroundtask *task);
/* 0 when a waiting task was removed without running; 1 when a running task
 * was waited for, or the task is unknown. */
TESSEL_API t_max_err backgroundtask_cancel(t_backgroundtask *task);
TESSEL_API t_max_err backgroundtask_join_object(t_object *object);
TESSEL_API t_max_err backgroundtask_purge_object(t_object *object);
/* At shutdown: the workers finish what they run; waiting tasks never run. */
TESSEL_API void backgroundtask_joinall(void);

TESSEL_END_DECLS

#endif
