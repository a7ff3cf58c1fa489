/* A host that starts without the runtime and opens libTesselAPI with dlopen
 * later, as a test harness or a language binding would: the library must
 * load into a running process (its thread-local storage has to fit the
 * little room the C library keeps for late loads), start, intern a symbol,
 * post a line and stop. Plain C, so that nothing of the library's own
 * dependencies is loaded before it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stdio.h>
#include <string.h>

#include "tessel/tessel.h"

typedef void (*VoidFn)(void);
typedef t_symbol *(*GensymFn)(const char *);
typedef void (*PostFn)(const char *, ...);

/* The library keeps its thread-local storage to a few words, far below the
 * surplus (about 1.5 KB) that other late libraries share with it. */
enum { kTlsBudget = 1024 };

struct TlsSize {
    const char *path;
    size_t bytes;
    int found;
};

static int tlsOf(struct dl_phdr_info *info, size_t size, void *data) {
    struct TlsSize *t = data;
    (void)size;
    if (!info->dlpi_name || strcmp(info->dlpi_name, t->path) != 0) return 0;
    t->found = 1;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_TLS) t->bytes = info->dlpi_phdr[i].p_memsz;
    return 1;
}

static void *find(void *library, const char *name) {
    void *p = dlsym(library, name);
    if (!p) fprintf(stderr, "late_load_host: %s is missing\n", name);
    return p;
}

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : TESSEL_API_LIBRARY;
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "late_load_host: dlopen: %s\n", dlerror());
        return 1;
    }
    struct TlsSize tls = {path, 0, 0};
    dl_iterate_phdr(tlsOf, &tls);
    if (!tls.found || tls.bytes >= kTlsBudget) {
        fprintf(stderr, "late_load_host: thread-local storage of %zu bytes (found %d)\n", tls.bytes, tls.found);
        return 1;
    }
    VoidFn startup = (VoidFn)find(library, "runtime_startup");
    VoidFn shutdown = (VoidFn)find(library, "runtime_shutdown");
    GensymFn intern = (GensymFn)find(library, "gensym");
    PostFn postLine = (PostFn)find(library, "post");
    if (!startup || !shutdown || !intern || !postLine) return 1;

    startup();
    t_symbol *s = intern("late_load_host_symbol");
    if (!s || !s->s_name || strcmp(s->s_name, "late_load_host_symbol") != 0 ||
        intern("late_load_host_symbol") != s) {
        fprintf(stderr, "late_load_host: gensym gave no stable symbol\n");
        return 1;
    }
    if (intern("tessel") != intern("tessel")) {
        fprintf(stderr, "late_load_host: the static symbols are not in place\n");
        return 1;
    }
    postLine("late_load_host: %s", s->s_name);
    shutdown();
    printf("late_load_host: loaded, started, posted and stopped\n");
    return 0;
}
