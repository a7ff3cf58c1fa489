/* Shared UI components: the element-name table. */
#ifndef TESSEL_UIKIT_H
#define TESSEL_UIKIT_H

#include "tessel/uikit/elements.h"

#endif
