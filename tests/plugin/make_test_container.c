/* Writes a container for the application's smoke test through the exported
 * writer: make_test_container OUT NAME TYPE FLAGS FILE [NAME TYPE FLAGS FILE]...
 * TYPE is a four-character code, FLAGS an entry flag number. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tessel/tessel.h"

static t_fourcc code(const char *text) {
    t_fourcc c = 0;
    for (int i = 0; i < 4; ++i) c = (c << 8) | (unsigned char)(text[i] ? text[i] : ' ');
    return c;
}

static t_handle fileBytes(const char *path) {
    FILE *f = fopen(path, "rb");
    if (!f) return NULL;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    t_handle h = sysmem_newhandle(n > 0 ? (uint64_t)n : 0);
    if (h && n > 0 && fread(*h, 1, (size_t)n, f) != (size_t)n) {
        sysmem_freehandle(h);
        h = NULL;
    }
    fclose(f);
    return h;
}

int main(int argc, char **argv) {
    if (argc < 2 || (argc - 2) % 4 != 0) {
        fprintf(stderr, "usage: %s OUT [NAME TYPE FLAGS FILE]...\n", argv[0]);
        return 2;
    }
    runtime_startup();
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS];
    t_xpcoll *x = NULL;
    if (path_frompotentialpathname(argv[1], &folder, name) != 0 || xpcoll_create(name, folder, &x) != 0) {
        fprintf(stderr, "%s: cannot create\n", argv[1]);
        return 1;
    }
    int failed = 0;
    for (int i = 2; i + 3 < argc; i += 4) {
        t_handle h = fileBytes(argv[i + 3]);
        if (!h || !xpcoll_addhandle(x, h, argv[i], code(argv[i + 1]), 0, 0, (uint32_t)strtoul(argv[i + 2], NULL, 0), 0)) {
            fprintf(stderr, "%s: cannot add %s\n", argv[1], argv[i]);
            failed = 1;
        }
        if (h) sysmem_freehandle(h);
    }
    if (xpcoll_finishwrite(x) != 0) failed = 1;
    runtime_shutdown();
    return failed;
}
