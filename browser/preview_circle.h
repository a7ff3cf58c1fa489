// The play circle of a sound preview as the audio owner drives it: its
// playing state and progress, set and shown again. The browser windows'
// play-circle component implements it and installs its maker; without a
// maker the owner has no preview to give. The circle tells the owner
// "resume" (t_symbol *file, PreviewCircle *circle) when switched on and
// "pause" when switched off. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::browser {

class PreviewCircle {
public:
    virtual ~PreviewCircle();
    virtual bool playing() const = 0;
    virtual void setPlaying(bool on) = 0;
    virtual double progress() const = 0;     // 0 to 1
    virtual void setProgress(double p) = 0;
    virtual void repaintCircle() = 0;
    // What "createpreviewcomponent" hands the browser window to place.
    virtual void *component() = 0;
};

// Makes a circle whose owner is the category owner, playing off, progress 0.
using PreviewCircleMaker = PreviewCircle *(*)(t_object *owner);
void setPreviewCircleMaker(PreviewCircleMaker maker);
PreviewCircle *makePreviewCircle(t_object *owner);

// Called as a circle goes: owners holding it let go of it.
using PreviewCircleForget = void (*)(PreviewCircle *circle);
void setPreviewCircleForget(PreviewCircleForget forget);

} // namespace tessel::browser
