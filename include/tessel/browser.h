/* Browsers, search and documentation: reference pages of object classes. */
#ifndef TESSEL_BROWSER_H
#define TESSEL_BROWSER_H

#include "tessel/browser/refpage.h"

#endif
