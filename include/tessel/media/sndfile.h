/* Sound-file headers: sndfile_info reads the header of an AIFF, AIFF-C,
 * WAVE or NeXT/Sun (".snd") file into a t_sndfile_info, and
 * sndfile_writeheader writes an AIFF or AIFF-C, WAVE or NeXT/Sun header for
 * sample data the caller writes behind it. Both keep no state and run on
 * any thread. The record's layout is part of the interface: plug-ins built
 * on their own read it field by field. */
#ifndef TESSEL_MEDIA_SNDFILE_H
#define TESSEL_MEDIA_SNDFILE_H

#include <stddef.h>

#include "tessel/kernel/types.h"
#include "tessel/runtime/sysfile.h"

TESSEL_BEGIN_DECLS

#define SNDFILE_FOURCC(a, b, c, d)                                                                                   \
    ((t_fourcc)(((uint32_t)(unsigned char)(a) << 24) | ((uint32_t)(unsigned char)(b) << 16) |                       \
                ((uint32_t)(unsigned char)(c) << 8) | (uint32_t)(unsigned char)(d)))

/* File kinds. The writer knows 'AIFF' (AIFF, or AIFF-C for any format but
 * 'NONE'), 'WAVE' and 'ULAW' (NeXT/Sun). */
enum {
    SNDFILE_TYPE_AIFF = SNDFILE_FOURCC('A', 'I', 'F', 'F'),
    SNDFILE_TYPE_AIFC = SNDFILE_FOURCC('A', 'I', 'F', 'C'),
    SNDFILE_TYPE_WAVE = SNDFILE_FOURCC('W', 'A', 'V', 'E'),
    SNDFILE_TYPE_WAV = SNDFILE_FOURCC('.', 'W', 'A', 'V'),
    SNDFILE_TYPE_ULAW = SNDFILE_FOURCC('U', 'L', 'A', 'W'),
    SNDFILE_TYPE_NEXT = SNDFILE_FOURCC('N', 'x', 'T', 'S')
};

/* Sample formats, as the record holds them. */
enum {
    SNDFILE_COMPRESSION_NONE = SNDFILE_FOURCC('N', 'O', 'N', 'E'), /* signed linear PCM */
    SNDFILE_COMPRESSION_UNSN = SNDFILE_FOURCC('U', 'N', 'S', 'N'), /* unsigned 8-bit PCM (WAVE) */
    SNDFILE_COMPRESSION_FL32 = SNDFILE_FOURCC('F', 'L', '3', '2'),
    SNDFILE_COMPRESSION_FL64 = SNDFILE_FOURCC('F', 'L', '6', '4'),
    SNDFILE_COMPRESSION_ULAW = SNDFILE_FOURCC('U', 'L', 'A', 'W'),
    SNDFILE_COMPRESSION_ALAW = SNDFILE_FOURCC('A', 'L', 'A', 'W'),
    SNDFILE_COMPRESSION_UNKNOWN = SNDFILE_FOURCC('?', '?', '?', '?') /* a WAVE format not recognised */
};

enum { SNDFILE_NAME_SIZE = 128 };

/* 216 bytes; the caller allocates it (clearing it first) and owns the
 * instrument and marker blocks afterwards (free them with sysmem_freeptr). */
typedef struct _sndfile_info {
    int32_t samplerate;             /* Hz */
    int32_t gap0;                   /* never written */
    int64_t datasize;               /* bytes of sample data as the header states them */
    int64_t samplesize;             /* bytes per sample of one channel */
    t_fourcc filetype;              /* the kind the file was read as */
    t_fourcc compression;           /* SNDFILE_COMPRESSION_... */
    t_fourcc reserved;              /* never written */
    char filename[SNDFILE_NAME_SIZE]; /* the name passed, cut to 127 bytes */
    int32_t bigendian;              /* 1: samples most significant byte first */
    int32_t channels;
    int32_t gap1;                   /* never written */
    uint64_t frames;                /* datasize / framesize */
    char *instrument;               /* AIFF: a copy of the INST chunk, or null */
    char *markers;                  /* AIFF: a copy of the MARK chunk, or null */
    uint64_t framesize;             /* samplesize x channels */
    uint64_t dataoffset;            /* position of the first sample byte */
} t_sndfile_info;

/* 0 with the record filled; -1 for a file of no known kind or an unusable
 * header; otherwise the path layer's error. A type of 0 takes the type the
 * path layer gives the name. */
TESSEL_API int16_t sndfile_info(const char *name, t_pathid path, t_fourcc type, t_sndfile_info *info);
/* Writes the header at the file's position and leaves it where the samples
 * begin: 0, or -1 (nothing written) for another type, or for an AIFF header
 * without channels or sample size. */
TESSEL_API int16_t sndfile_writeheader(t_sysfile *f, t_fourcc type, int32_t datasize, int32_t channels,
                                       int32_t samplesize, int32_t samplerate, t_fourcc compression);

TESSEL_END_DECLS

#ifdef __cplusplus
static_assert(sizeof(t_sndfile_info) == 216, "the sound-file record is 216 bytes");
static_assert(offsetof(t_sndfile_info, datasize) == 8 && offsetof(t_sndfile_info, filetype) == 24 &&
                  offsetof(t_sndfile_info, filename) == 36 && offsetof(t_sndfile_info, bigendian) == 164 &&
                  offsetof(t_sndfile_info, frames) == 176 && offsetof(t_sndfile_info, instrument) == 184 &&
                  offsetof(t_sndfile_info, framesize) == 200 && offsetof(t_sndfile_info, dataoffset) == 208,
              "the sound-file record's offsets are fixed");
#endif

#endif
