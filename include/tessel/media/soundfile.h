/* The sound-file object ("jsoundfile" in "nobox"): opens a sound file of
 * any format the toolkit reads (WAVE, AIFF, FLAC, Ogg Vorbis) or a raw file,
 * reads its samples as floats with its format, rate, length, loops and
 * markers, writes sample buffers to FLAC, AIFF, WAVE or raw files, and plays
 * a file for an outside audio host. Every message is a direct call
 * (object_method, or object_method_direct_getmethod for the two that take a
 * double):
 *   "open" (t_pathid, name, playback channels or -1, read-ahead or 0): 0, -1
 *       when no format reads the file, or the path layer's error;
 *   "close";
 *   "readfloats" (float *, start, count, channels): interleaved; -1 without
 *       an open file;
 *   "writefloats" (const float *, count, channels, bits or 0 for 24, float
 *       flag): 0 or -1; writes the file the last "open" of a folder named;
 *   "sr" (double), "getsr", "format" (t_fourcc), "getformat",
 *       "getchannelcount", "getlength": the getters answer -1 without an
 *       open file;
 *   the AIFF instrument getters ("getsustainloopmode", "getbasepitch", ...)
 *       and "searchmarkers" (id);
 *   playback: "start", "stop", "pause", "resume", "loop" (flag, 0, 0),
 *       "speed" (double *), "getposition" (double *), "preparetoplay"
 *       (block length, double *rate), "playsamples" (channels, count,
 *       double **outputs, on the audio thread), "setcallback" (context,
 *       void (*)(void *)). */
#ifndef TESSEL_MEDIA_SOUNDFILE_H
#define TESSEL_MEDIA_SOUNDFILE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Registers the class (once). */
TESSEL_API void jsoundfile_initclass(void);

TESSEL_END_DECLS

#endif
