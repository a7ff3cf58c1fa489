/* Alerts: the one modal question of the runtime, a message with an optional
 * explanation and up to three buttons. The result is 1, 2 or 3 for the
 * first, second or third button; closing the alert without a button gives
 * the result of the last button pressed (-1 before any). Button texts may
 * mark their key with an ampersand ("&Save"). */
#ifndef TESSEL_APP_ALERT_H
#define TESSEL_APP_ALERT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The common routine: any text may be null or empty (an empty button text
 * hides the button). Main thread. */
TESSEL_API int16_t advise_dialog(const char *message, const char *explanation, const char *button1,
                                 const char *button2, const char *button3, int16_t button1enabled);
/* The formatted message with "Yes", "No" and "Cancel". */
TESSEL_API int16_t advise(const char *fmt, ...) TESSEL_PRINTF(1, 2);
/* The formatted message with "&Save", "Do&n't Save" and "Cancel"; the
 * window is not used. */
TESSEL_API int16_t wind_advise(t_object *window, const char *fmt, ...) TESSEL_PRINTF(2, 3);
/* The next alert shows no third button. */
TESSEL_API void wind_nocancel(void);
/* A message, an explanation and three button texts. */
TESSEL_API int16_t advise_explain(const char *message, const char *explanation, const char *button1,
                                  const char *button2, const char *button3);
TESSEL_API int16_t wind_advise_explain(t_object *window, const char *message, const char *explanation,
                                       const char *button1, const char *button2, const char *button3);
/* The formatted message with one "OK" button. Safe from any thread: from
 * another thread the text is shown on the main thread, unless another such
 * text is still waiting there (it is then dropped). */
TESSEL_API void ouchstring(const char *fmt, ...) TESSEL_PRINTF(1, 2);

TESSEL_END_DECLS

#endif
