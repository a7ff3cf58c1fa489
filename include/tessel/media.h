/* Media, web view and plug-in hosting: the patcher animator, sound-file
 * headers, the sound-file object, plug-in hosting, the audio device wrapper,
 * the multiple-selection file dialog, the device-change detector. */
#ifndef TESSEL_MEDIA_H
#define TESSEL_MEDIA_H

#include "tessel/media/animator.h"
#include "tessel/media/audiowrapper.h"
#include "tessel/media/devicechange.h"
#include "tessel/media/file_dialog.h"
#include "tessel/media/sndfile.h"
#include "tessel/media/pluginwrapper.h"
#include "tessel/media/soundfile.h"

#endif
