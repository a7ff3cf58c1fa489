/* Interface translations: the text of the active translation for a
 * message of the program, or the message itself when none is active or
 * the translation lacks it. */
#ifndef TESSEL_APP_TRANSLATION_H
#define TESSEL_APP_TRANSLATION_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Start-up: activates the translation chosen in the settings, if any. */
TESSEL_API void translation_init(void);
/* Defines tessel's "translation" preference (the language of the next
 * start, chosen among English and the translations found). */
TESSEL_API void translation_definepreference(void);
/* Puts the active translation's folders on the search path in place of
 * the application's folders of the same names. */
TESSEL_API void translation_applyfolders(void);
/* Chooses the translation of the next start by name ("%s: no such
 * translation" when none has its code). */
TESSEL_API void translation_set(t_symbol *name);
/* The folder of an interface file: the active translation's when it holds
 * the file, else the application's "interfaces" folder; 0, or -1. */
TESSEL_API int16_t translation_getinterfacepath(const char *name, t_pathid *folder);
TESSEL_API t_symbol *symbol_tr(t_symbol *s);
TESSEL_API const char *str_tr(const char *s);
TESSEL_API t_symbol *gensym_tr(const char *s);
/* sprintf into the caller's buffer with the format translated first. */
TESSEL_API long sprintf_tr(char *buffer, const char *format, ...);
/* The text in double quotes when it holds a blank and is not quoted yet
 * (a static buffer the next call reuses); else the text itself. */
TESSEL_API const char *mayquote(const char *s);

TESSEL_END_DECLS

#endif
