/* Media, web view and plug-in hosting: the patcher animator. */
#ifndef TESSEL_MEDIA_H
#define TESSEL_MEDIA_H

#include "tessel/media/animator.h"

#endif
