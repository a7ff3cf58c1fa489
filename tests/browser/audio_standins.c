/* Stand-ins for the audio boxes a sound preview is built of ("sfplay~",
 * "dac~", "snapshot~"), which an application's audio engine brings. The
 * player opens the file it is given with the runtime's sound-file object
 * "jsoundfile" and starts and stops its playback; each box posts what it
 * was told ("standin: sfplay~ open kick_drum.wav 44100 frames"), so a test
 * reads the preview on the console. The preview makes its player first, so
 * this file is packed as "sfplay~" and registers all three. */
#include <stdio.h>

#include "tessel/tessel.h"

typedef struct {
    t_object ob;
    t_symbol *name;
    t_object *file; /* the player's jsoundfile, or NULL */
} t_standin;

static t_class *player_class, *output_class, *sampler_class;

static void *standin_new(t_class *c, t_symbol *name, int outlets) {
    t_standin *x = (t_standin *)object_alloc(c);
    int i;
    if (!x) return NULL;
    x->name = name;
    x->file = NULL;
    for (i = 0; i < outlets; ++i) outlet_new(x, NULL);
    return x;
}

static void *player_new(t_symbol *s, t_atom_long ac, t_atom *av) {
    (void)s, (void)ac, (void)av;
    return standin_new(player_class, gensym("sfplay~"), 4);
}
static void *output_new(t_symbol *s, t_atom_long ac, t_atom *av) {
    (void)s, (void)ac, (void)av;
    return standin_new(output_class, gensym("dac~"), 0);
}
static void *sampler_new(t_symbol *s, t_atom_long ac, t_atom *av) {
    (void)s, (void)ac, (void)av;
    return standin_new(sampler_class, gensym("snapshot~"), 1);
}

static void standin_free(t_standin *x) {
    if (x->file) object_free(x->file);
}

static void standin_int(t_standin *x, t_atom_long n) {
    if (x->file) object_method(x->file, gensym(n ? "start" : "stop"));
    post("standin: %s int %ld", x->name->s_name, (long)n);
}

static void standin_pause(t_standin *x) {
    if (x->file) object_method(x->file, gensym("pause"));
    post("standin: %s pause", x->name->s_name);
}

static void standin_resume(t_standin *x) {
    if (x->file) object_method(x->file, gensym("resume"));
    post("standin: %s resume", x->name->s_name);
}

static void player_open(t_standin *x, t_symbol *s) {
    char name[MAX_PATH_CHARS];
    t_pathid path = 0;
    t_fourcc type = 0;
    long frames = -1;
    snprintf(name, sizeof name, "%s", s->s_name);
    if (x->file) object_free(x->file);
    x->file = NULL;
    if (locatefile_extended(name, &path, &type, NULL, 0) == 0) {
        x->file = (t_object *)object_new(gensym("nobox"), gensym("jsoundfile"));
        if (x->file && object_method(x->file, gensym("open"), (void *)(t_atom_long)path, name, (void *)2, (void *)0) == 0)
            frames = (long)(t_atom_long)object_method(x->file, gensym("getlength"));
    }
    post("standin: sfplay~ open %s %ld frames", s->s_name, frames);
}

static t_class *declare(const char *name, method mnew) {
    t_class *c = class_new(name, mnew, (method)standin_free, (int32_t)sizeof(t_standin), NULL, ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)standin_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)standin_pause, "pause", 0);
    class_addmethod(c, (method)standin_resume, "resume", 0);
    class_register(gensym("box"), c);
    return c;
}

TESSEL_API void ext_main(void *module) {
    (void)module;
    player_class = declare("sfplay~", (method)player_new);
    class_addmethod(player_class, (method)player_open, "open", ATOMTYPE_SYM, 0);
    output_class = declare("dac~", (method)output_new);
    sampler_class = declare("snapshot~", (method)sampler_new);
}
