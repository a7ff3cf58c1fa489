/* Media, web view and plug-in hosting: the patcher animator, sound-file
 * headers, the sound-file object. */
#ifndef TESSEL_MEDIA_H
#define TESSEL_MEDIA_H

#include "tessel/media/animator.h"
#include "tessel/media/sndfile.h"
#include "tessel/media/soundfile.h"

#endif
