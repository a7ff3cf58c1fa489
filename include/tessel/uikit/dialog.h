/* Small modal dialogs: a one-line text prompt, and a name and password
 * prompt that outside code finds through the symbols "name+password" and
 * "name+password+remember" (each function is the symbol's bound thing).
 * Each runs a modal loop on the main thread and returns when the user
 * closes it. */
#ifndef TESSEL_UIKIT_DIALOG_H
#define TESSEL_UIKIT_DIALOG_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Asks for one line of text under the prompt (the window's title), the
 * field holding the initial text; the flags are not used. 1 after OK, with
 * *text the entered text (valid until the next call); 0 after Cancel, with
 * *text null. While dialogs are suppressed ("testing_dialogsuppress") it
 * returns 0 at once and leaves *text alone. */
TESSEL_API long jdialog_showtext(const char *prompt, const char *deftext, long flags, char **text);
/* Asks for a name and a password: both buffers (512 bytes each) give the
 * initial texts and receive the results, each cut to 511 bytes; remember
 * (null: no "Remember Me" box) gives and receives the box's state. 1 after
 * Connect; 0 otherwise, the buffers and flag untouched. */
TESSEL_API long jdialog_getnamepasswordremember(char *name, char *password, long *remember);
TESSEL_API long jdialog_getnamepassword(char *name, char *password);

TESSEL_END_DECLS

#endif
