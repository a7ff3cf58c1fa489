/* Preferences: the per-user preferences folder, text preference files (lines
 * of messages to `tessel`, replayed when read), and the preferences
 * themselves, which are attributes of the class of `tessel` stored as JSON
 * in "tesselpreferences.tesselpref". Main thread only. */
#ifndef TESSEL_APP_PREFERENCES_H
#define TESSEL_APP_PREFERENCES_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* ---- The preferences folder ---- */

/* The folder "<name> Files" in the maker's folder "Hollowbrook" of the
 * user's configuration folder; an empty or null name is the runtime's own
 * ("Tessel 7 Preferences"). The maker's folder is made when missing; the
 * named folder only with `create`. 0 with its path identifier in *folder,
 * else -1 with *folder unchanged. */
TESSEL_API t_max_err preferences_path(const char *name, int16_t create, t_pathid *folder);
/* The subfolder `name` of `folder`: 0 with its identifier; when missing and
 * `create` is set it is made (0, or the error of making it); -1 otherwise. */
TESSEL_API t_max_err preferences_subpath(const char *name, t_pathid folder, int16_t create, t_pathid *subfolder);

/* ---- Text preference files ---- */

/* A new empty message buffer, owned by the caller until
 * textpreferences_close. */
TESSEL_API t_binbuf *textpreferences_open(void);
/* Append one message: `tessel`, then one atom per format letter (l a 32-bit
 * integer, f a double kept at single precision, s a symbol, o an object;
 * other letters take no value), then a semicolon. At most 4,096 atoms. */
TESSEL_API void textpreferences_add(t_binbuf *b, const char *fmt, ...);
/* As textpreferences_add, with "setoption" after `tessel`. */
TESSEL_API void textpreferences_addoption(t_binbuf *b, const char *fmt, ...);
/* The atoms alone, without `tessel`: the first argument names the receiver. */
TESSEL_API void textpreferences_addraw(t_binbuf *b, const char *fmt, ...);
/* `tessel`, the name, and four coordinates taken as signed 16-bit values. */
TESSEL_API void textpreferences_addrect(t_binbuf *b, const char *name, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom);
/* Writes the buffer's text as the file in the folder, replacing an
 * existing file in one step, and frees the buffer. 0, or the error of
 * making or writing the file (the old file is then left as it was). */
TESSEL_API t_max_err textpreferences_close(t_binbuf *b, const char *filename, t_pathid folder);
/* Reads a text preference file of the preferences folder and sends each of
 * its messages. `folder` must be 0: any other folder reads nothing and
 * returns -1. 0 when the file was found (whatever its messages did), else
 * -1; `verbose` asks for a console message when it cannot be read. */
TESSEL_API t_max_err textpreferences_read(const char *filename, t_pathid folder, int16_t verbose);
/* No longer does anything: reports so and returns -1. */
TESSEL_API t_max_err textpreferences_default(void);

TESSEL_END_DECLS

#endif
