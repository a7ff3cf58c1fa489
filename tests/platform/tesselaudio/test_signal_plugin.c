/* A signal object written in C the way audio plug-ins are: the older class
 * interface, the signal header and the audio engine's entry points. It sums
 * its two signal inlets and scales the sum by its gain (default 2). Its
 * 32-bit way works on 16-sample blocks whatever the vector size, as
 * plug-ins with a fixed block do: input is copied in from the vectors
 * (through 64-bit conversion buffers), the block is processed when full,
 * and output lags by one block. */
#include "tessel/audio.h"
#include "tessel/tessel.h"

#define BLOCK 16

typedef struct {
    t_pxobject ob;
    double gain;
    float blockIn[BLOCK];
    float blockOut[BLOCK];
    int32_t position;
} t_sumgain;

static t_messlist *sumgain_class;

static void *sumgain_new(t_symbol *s, t_atom_long ac, t_atom *av) {
    t_sumgain *x = (t_sumgain *)newobject(sumgain_class);
    (void)s;
    if (!x) return NULL;
    x->gain = ac > 0 ? atom_getfloat(av) : 2.0;
    z_dsp_setup(&x->ob, 2);
    x->ob.z_misc = 1;
    outlet_new(x, "signal");
    return x;
}

static void sumgain_free(t_sumgain *x) { z_dsp_free(&x->ob); }

static t_int *sumgain_perform(t_int *w) {
    const float *a = (const float *)w[1], *b = (const float *)w[2];
    float *out = (float *)w[3];
    t_atom_long n = (t_atom_long)w[4], i;
    t_sumgain *x = (t_sumgain *)w[5];
    for (i = 0; i < n; ++i) {
        if (x->position == BLOCK) {
            int32_t k;
            for (k = 0; k < BLOCK; ++k) x->blockOut[k] = (float)(x->blockIn[k] * x->gain);
            x->position = 0;
        }
        x->blockIn[x->position] = a[i] + b[i];
        out[i] = x->blockOut[x->position];
        ++x->position;
    }
    return w + 6;
}

static void sumgain_dsp(t_sumgain *x, t_signal **sp, int16_t *count) {
    (void)count;
    set_zero(x->blockOut, BLOCK);
    x->position = 0;
    dsp_add(sumgain_perform, 5, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[0]->s_n, x);
}

static void sumgain_perform64(t_object *o, t_object *chain, double **ins, t_atom_long numins, double **outs,
                              t_atom_long numouts, t_atom_long frames, t_atom_long flags, void *user) {
    t_sumgain *x = (t_sumgain *)o;
    float a[64], b[64];
    t_atom_long i;
    (void)chain, (void)numins, (void)numouts, (void)flags, (void)user;
    if (frames > 64) frames = 64;
    copy_32from64(a, ins[0], frames);
    copy_32from64(b, ins[1], frames);
    for (i = 0; i < frames; ++i) a[i] = (float)((a[i] + b[i]) * x->gain);
    copy_64from32(outs[0], a, frames);
}

static void sumgain_dsp64(t_sumgain *x, t_object *chain, int16_t *count, double sr, t_atom_long n,
                          t_atom_long flags) {
    (void)count, (void)sr, (void)n, (void)flags;
    dsp_add64(chain, &x->ob.z_ob, sumgain_perform64, 0, NULL);
}

TESSEL_API void ext_main(void *module) {
    (void)module;
    setup(&sumgain_class, (method)sumgain_new, (method)sumgain_free, (int32_t)sizeof(t_sumgain), NULL,
          ATOMTYPE_GIMME, 0);
    addmess((method)sumgain_dsp, "dsp", ATOMTYPE_CANT, 0);
    addmess((method)sumgain_dsp64, "dsp64", ATOMTYPE_CANT, 0);
    z_add_signalmethod();
}
