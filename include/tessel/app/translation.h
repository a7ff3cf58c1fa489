/* Interface translations: the text of the active translation for a
 * message of the program, or the message itself when none is active or
 * the translation lacks it. */
#ifndef TESSEL_APP_TRANSLATION_H
#define TESSEL_APP_TRANSLATION_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Start-up: activates the translation chosen in the settings, if any. */
TESSEL_API void translation_init(void);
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
