/* Shared UI components: small modal dialogs, the element-name table, the
 * text field and popups. */
#ifndef TESSEL_UIKIT_H
#define TESSEL_UIKIT_H

#include "tessel/uikit/dialog.h"
#include "tessel/uikit/elements.h"
#include "tessel/uikit/popup.h"
#include "tessel/uikit/textfield.h"

#endif
