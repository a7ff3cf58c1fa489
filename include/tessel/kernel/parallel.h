/* Parallel tasks: one worker function run on several workers at once (one
 * per processor by default, at most 64), the caller's thread running the
 * last worker itself while kept pool threads run the others. A task is an
 * object: make it with sysparallel_task_new and free it with object_free. */
#ifndef TESSEL_KERNEL_PARALLEL_H
#define TESSEL_KERNEL_PARALLEL_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

#define SYSPARALLEL_MAX_WORKERS 64

/* Priority flags of a task: these select a pool of the task's own. */
enum {
    SYSPARALLEL_PRIORITY_HIGH = 0x4,          /* its pool threads at kernel priority 15 */
    SYSPARALLEL_PRIORITY_TIMECRITICAL = 0x8,  /* its pool threads at the system's highest */
    SYSPARALLEL_PRIORITY_PRIVATE = 0x20,
    SYSPARALLEL_PRIORITY_PRIVATE_ALT = 0x80
};

typedef struct _sysparallel_worker t_sysparallel_worker;

typedef struct _sysparallel_task {
    t_object ob;
    void *data;
    method workerproc; /* called as workerproc(worker) */
    int32_t workercount;
    t_sysparallel_worker **workers;
    uint8_t priority;
    uint8_t benchmark;
    t_atom_long iteration;
    double begintime;
    double endtime;
    int32_t cancel; /* set by sysparallel_task_cancel; read it with sysparallel_task_cancelled */
    void *pool;     /* the task's own pool, null until needed */
    int32_t maxworkercount;
} t_sysparallel_task;

struct _sysparallel_worker {
    t_object ob;
    void *data;
    method workerproc;
    t_sysparallel_task *task;
    t_atom_long id;
    double begintime;
    double endtime;
};

TESSEL_API int32_t sysparallel_processorcount(void);
TESSEL_API t_sysparallel_task *sysparallel_task_new(void *data, method workerproc, int32_t maxworkercount);
/* The task's free routine (object_free calls it): its pool, its workers. */
TESSEL_API void sysparallel_task_free(t_sysparallel_task *x);
TESSEL_API t_max_err sysparallel_task_workercount(t_sysparallel_task *x, int32_t workercount);
TESSEL_API t_max_err sysparallel_task_data(t_sysparallel_task *x, void *data);
TESSEL_API t_max_err sysparallel_task_workerproc(t_sysparallel_task *x, method workerproc);
TESSEL_API t_max_err sysparallel_task_execute(t_sysparallel_task *x);
TESSEL_API t_max_err sysparallel_task_cancel(t_sysparallel_task *x);
/* Whether the task was cancelled (safe to ask from any worker). */
TESSEL_API int32_t sysparallel_task_cancelled(t_sysparallel_task *x);
TESSEL_API void sysparallel_task_benchprint(t_sysparallel_task *x);
TESSEL_API t_sysparallel_worker *sysparallel_worker_new(void *data, method workerproc, t_sysparallel_task *task);
TESSEL_API t_max_err sysparallel_worker_execute(t_sysparallel_worker *x);
TESSEL_API void sysparallel_worker_free(t_sysparallel_worker *x);

TESSEL_END_DECLS

#endif
