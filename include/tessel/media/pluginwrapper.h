/* Audio plug-in hosting ("jpluginwrapper" in "nobox"): one plug-in of the
 * formats the toolkit hosts on this system ("VST3", "LV2"; an LV2 plug-in's
 * file is its bundle folder) for an outside owner, made with
 * object_new(gensym("nobox"), gensym("jpluginwrapper"), format name symbol,
 * file name, path, owner, display name symbol, unique id). Its messages are
 * direct calls: "perform" (float **channels, channel count, sample count,
 * t_lockfreequeue *midi in, t_lockfreequeue *midi out) on the owner's audio
 * thread, the others on the main thread (parameters, programs, presets as
 * files or base-64 text, the editor window and "geteditor"). The owner may
 * answer "parameterchanged" (owner, index, float value; direct), 
 * "processorchanged" and "timeupdate" (t_jpluginwrapper_time **). */
#ifndef TESSEL_MEDIA_PLUGINWRAPPER_H
#define TESSEL_MEDIA_PLUGINWRAPPER_H

#include <stddef.h>

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Flags of the owner's time record. */
enum {
    JPLUGINWRAPPER_POSITION_VALID = 0x02,
    JPLUGINWRAPPER_TIMESIG_VALID = 0x04,
    JPLUGINWRAPPER_TEMPO_VALID = 0x08,
    JPLUGINWRAPPER_PLAYING = 0x10
};

/* The part of the owner's time record the plug-in's play head reads. */
typedef struct _jpluginwrapper_time {
    char unused0[24];
    double ppqposition;  /* the position in quarter notes */
    int32_t numerator;   /* time signature */
    int32_t denominator;
    char unused1[16];
    double barppq;       /* quarter notes from the last bar start to the position */
    char unused2[12];
    uint8_t flags;       /* JPLUGINWRAPPER_... */
    char unused3[19];
    double tempo;        /* beats per minute */
} t_jpluginwrapper_time;

/* Registers "jpluginwrapper" and "jpluginwrapper_editorview" (once). */
TESSEL_API void jpluginwrapper_initclass(void);

TESSEL_END_DECLS

#ifdef __cplusplus
static_assert(offsetof(t_jpluginwrapper_time, ppqposition) == 24 && offsetof(t_jpluginwrapper_time, numerator) == 32 &&
                  offsetof(t_jpluginwrapper_time, barppq) == 56 && offsetof(t_jpluginwrapper_time, flags) == 76 &&
                  offsetof(t_jpluginwrapper_time, tempo) == 96,
              "the owner's time record's offsets are fixed");
#endif

#endif
