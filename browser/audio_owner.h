// What the audio owner reads of a sound file beyond the file database: the
// frame count of its header, from the sound-file header reader once one is
// installed. Without a reader a preview's duration stays as it was.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::browser {

// 0 with the file's frame count, else non-zero.
using SoundFileFrames = t_max_err (*)(const char *name, t_pathid path, double *frames);
void setSoundFileFrames(SoundFileFrames reader);

} // namespace tessel::browser
