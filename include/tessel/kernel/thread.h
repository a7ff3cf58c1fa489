/* Critical sections, mutexes, condition variables, reader/writer locks,
 * named semaphores, threads and thread-local keys. The handle values 0 and -1
 * of a critical section or mutex stand for the kernel's global lock, which
 * is also the global scheduler's poll lock. */
#ifndef TESSEL_KERNEL_THREAD_H
#define TESSEL_KERNEL_THREAD_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef uint32_t t_systhread;
typedef void *t_systhread_cond;
typedef void *t_systhread_rwlock;
typedef void *t_systhread_key;
typedef void *t_syssem;

/* Critical sections (recursive). */
TESSEL_API void critical_new(t_critical *x);
TESSEL_API void critical_free(t_critical x);
TESSEL_API void critical_enter(t_critical x);
TESSEL_API void critical_exit(t_critical x);
TESSEL_API t_max_err critical_tryenter(t_critical x);

/* Mutexes: the same thing as critical sections. */
TESSEL_API t_max_err systhread_mutex_new(t_systhread_mutex *m, int32_t flags);
TESSEL_API t_max_err systhread_mutex_free(t_systhread_mutex m);
TESSEL_API t_max_err systhread_mutex_lock(t_systhread_mutex m);
TESSEL_API t_max_err systhread_mutex_unlock(t_systhread_mutex m);
TESSEL_API t_max_err systhread_mutex_trylock(t_systhread_mutex m);
TESSEL_API t_max_err systhread_mutex_newlock(t_systhread_mutex *slot, int32_t flags);

/* Condition variables. */
TESSEL_API t_max_err systhread_cond_new(t_systhread_cond *c, int32_t flags);
TESSEL_API t_max_err systhread_cond_free(t_systhread_cond c);
TESSEL_API t_max_err systhread_cond_wait(t_systhread_cond c, t_systhread_mutex m);
TESSEL_API t_max_err systhread_cond_signal(t_systhread_cond c);
TESSEL_API t_max_err systhread_cond_broadcast(t_systhread_cond c);

/* Reader/writer locks: they spin rather than sleep. */
TESSEL_API t_max_err systhread_rwlock_new(t_systhread_rwlock *l, int32_t kind);
TESSEL_API t_max_err systhread_rwlock_free(t_systhread_rwlock l);
TESSEL_API t_max_err systhread_rwlock_rdlock(t_systhread_rwlock l);
TESSEL_API t_max_err systhread_rwlock_tryrdlock(t_systhread_rwlock l);
TESSEL_API t_max_err systhread_rwlock_rdunlock(t_systhread_rwlock l);
TESSEL_API t_max_err systhread_rwlock_wrlock(t_systhread_rwlock l);
TESSEL_API t_max_err systhread_rwlock_trywrlock(t_systhread_rwlock l);
TESSEL_API t_max_err systhread_rwlock_wrunlock(t_systhread_rwlock l);
TESSEL_API t_max_err systhread_rwlock_setspintime(t_systhread_rwlock l, double ms);
TESSEL_API t_max_err systhread_rwlock_getspintime(t_systhread_rwlock l, double *ms);

/* Named, system-wide semaphores. */
TESSEL_API t_max_err syssem_create(t_syssem *s, const char *name, int32_t flags, int32_t count);
TESSEL_API t_max_err syssem_open(t_syssem *s, const char *name);
TESSEL_API t_max_err syssem_close(t_syssem s);
TESSEL_API t_max_err syssem_post(t_syssem s);
TESSEL_API t_max_err syssem_wait(t_syssem s);
TESSEL_API t_max_err syssem_trywait(t_syssem s);

/* Threads. The entry receives the argument; its result is the exit code. */
TESSEL_API t_max_err systhread_create(method entryproc, void *arg, uint64_t stacksize, int32_t priority,
                                      int32_t flags, t_systhread *thread);
TESSEL_API t_max_err systhread_join(t_systhread thread, uint32_t *retval);
TESSEL_API t_max_err systhread_detach(t_systhread thread);
TESSEL_API t_max_err systhread_terminate(t_systhread thread);
TESSEL_API void systhread_exit(t_atom_long status);
TESSEL_API void systhread_sleep(int32_t milliseconds);
TESSEL_API t_systhread systhread_self(void);
TESSEL_API int32_t systhread_getpriority(t_systhread thread);
TESSEL_API t_max_err systhread_setpriority(t_systhread thread, int32_t priority);
TESSEL_API int16_t systhread_ismainthread(void);
TESSEL_API int16_t systhread_istimerthread(void);
TESSEL_API int32_t isr(void);
TESSEL_API void systhread_markasaudiothread_begin(void);
TESSEL_API void systhread_markasaudiothread_end(void);
TESSEL_API int16_t systhread_isaudiothread(void);
TESSEL_API void systhread_eliminatedenormals(void);
/* Whether the calling thread has been asked to stop (systhread_terminate). */
TESSEL_API int16_t systhread_stoprequested(void);

/* Thread-local keys (destructors are not supported: pass null). */
TESSEL_API t_max_err systhread_key_create(t_systhread_key *key, void (*destructor)(void *));
TESSEL_API t_max_err systhread_key_delete(t_systhread_key key);
TESSEL_API void *systhread_getspecific(t_systhread_key key);
TESSEL_API t_max_err systhread_setspecific(t_systhread_key key, const void *value);

/* The calling thread's stack limit, kept by the send guard of outlets. */
TESSEL_API void *stack_base_limit(void);

/* Quit tasks: run newest first at shutdown; installing gives the task's
 * record. */
TESSEL_API void *quittask_install(method m, void *a);
TESSEL_API void quittask_remove(method m);
TESSEL_API void quittask_remove2(method m, void *a);

TESSEL_END_DECLS

#endif
