/* Shared UI components: the element-name table and the text field. */
#ifndef TESSEL_UIKIT_H
#define TESSEL_UIKIT_H

#include "tessel/uikit/elements.h"
#include "tessel/uikit/textfield.h"

#endif
