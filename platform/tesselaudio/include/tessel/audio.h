/* TesselAudio: the audio engine that signal objects link against, in the
 * small form this system carries. Signal objects begin with the signal
 * header, declare their signal inlets, and add perform routines to a DSP
 * chain when the engine asks for their "dsp" or "dsp64" method; the engine
 * runs the chain one vector at a time. This form runs chains offline, over
 * buffers a host hands it, which is enough to run and test signal objects
 * without an audio device. */
#ifndef TESSEL_AUDIO_H
#define TESSEL_AUDIO_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

#if defined(__GNUC__)
#define TESSEL_AUDIO_API __attribute__((visibility("default")))
#else
#define TESSEL_AUDIO_API
#endif

typedef intptr_t t_int;

/* The header of every signal object: the object header, the number of
 * signal inlets, the inlets the engine made beyond the first, and a flags
 * half-word (1: outputs must not share the inputs' buffers). */
typedef struct _pxobject {
    t_object z_ob;
    int32_t z_in;
    void **z_proxies;
    int32_t z_disabled;
    int16_t z_count;
    int16_t z_misc;
} t_pxobject;

/* One signal of a 32-bit chain: its vector size, samples and sample rate. */
typedef struct _signal {
    t_atom_long s_n;
    float *s_vec;
    double s_sr;
} t_signal;

/* A 32-bit perform routine gets the words it was added with (w[0] is the
 * routine itself) and returns the address just past its arguments. */
typedef t_int *(*t_perfroutine)(t_int *w);
/* A 64-bit perform routine. */
typedef void (*t_perfroutine64)(t_object *x, t_object *chain, double **ins, t_atom_long numins, double **outs,
                                t_atom_long numouts, t_atom_long frames, t_atom_long flags, void *userparam);
/* The methods the engine asks for: "dsp" (signals of the inputs, then of
 * the outputs, and whether each is connected) and "dsp64". */
typedef void (*t_dspmethod)(t_object *x, t_signal **signals, int16_t *count);
typedef void (*t_dsp64method)(t_object *x, t_object *chain, int16_t *count, double samplerate,
                              t_atom_long maxvectorsize, t_atom_long flags);

/* Starts the engine; the runtime calls it once at start-up. It binds the
 * symbol "dsp" to the engine's control object, which answers "status". */
TESSEL_AUDIO_API void z_sysinit(void);

/* Gives a signal object its signal inlets (the first is its own inlet). */
TESSEL_AUDIO_API void z_dsp_setup(t_pxobject *x, int32_t nsignals);
/* Releases what z_dsp_setup made; first step of a signal object's free. */
TESSEL_AUDIO_API void z_dsp_free(t_pxobject *x);
/* Gives the class being declared (the older interface) the engine's
 * "signal" method, which marks it as a signal class. */
TESSEL_AUDIO_API void z_add_signalmethod(void);

/* Adds a 32-bit perform routine with n words of arguments to the chain
 * being built. */
TESSEL_AUDIO_API void dsp_add(t_perfroutine f, int32_t n, ...);
/* Adds a 64-bit perform routine of the object to the chain. */
TESSEL_AUDIO_API void dsp_add64(t_object *chain, t_object *x, t_perfroutine64 f, t_atom_long flags,
                                void *userparam);

/* Sample helpers. */
TESSEL_AUDIO_API void set_zero(float *dst, t_atom_long n);
TESSEL_AUDIO_API void copy_32from64(float *dst, const double *src, t_atom_long n);
TESSEL_AUDIO_API void copy_64from32(double *dst, const float *src, t_atom_long n);

/* Offline sessions: one signal object run without an audio device. A
 * session asks the object's "dsp64" (bits 64) or "dsp" (bits 32) method for
 * a chain at the sample rate and vector size, with every input and output
 * counted as connected; each process call then runs the chain over `frames`
 * samples of the input channels (a null channel is silence) and writes the
 * output channels (a null one is skipped), one vector at a time. The last
 * vector of a call is padded with silence, so a stream handed over in
 * pieces runs exactly as one long call when every piece but the last is a
 * multiple of the vector size. The object's state carries on from call to
 * call. The session's vectors are its own: outputs never share an input's
 * buffer. The object must outlive its session. */
typedef struct _dsp_offline t_dsp_offline;

/* A new session, or null when the object has no such method, an argument
 * is unusable (no object, a vector size below 1, negative channel counts,
 * bits other than 32 and 64), the object added nothing, or memory is short. */
TESSEL_AUDIO_API t_dsp_offline *dsp_offline_new(t_object *x, double samplerate, int32_t vectorsize, int32_t numins,
                                                int32_t numouts, int32_t bits);
/* 0, or -1 for no session, a session of the other width or negative frames. */
TESSEL_AUDIO_API t_max_err dsp_offline_process64(t_dsp_offline *s, const double *const *ins, double *const *outs,
                                                 t_atom_long frames);
TESSEL_AUDIO_API t_max_err dsp_offline_process32(t_dsp_offline *s, const float *const *ins, float *const *outs,
                                                 t_atom_long frames);
TESSEL_AUDIO_API void dsp_offline_free(t_dsp_offline *s);

/* One session of one call: 0, or -1 as dsp_offline_new and the process
 * calls refuse. */
TESSEL_AUDIO_API t_max_err dsp_offline_run64(t_object *x, double samplerate, int32_t vectorsize, int32_t numins,
                                             const double *const *ins, int32_t numouts, double *const *outs,
                                             t_atom_long frames);
TESSEL_AUDIO_API t_max_err dsp_offline_run32(t_object *x, double samplerate, int32_t vectorsize, int32_t numins,
                                             const float *const *ins, int32_t numouts, float *const *outs,
                                             t_atom_long frames);

TESSEL_END_DECLS

#endif
