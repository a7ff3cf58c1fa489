// The installed play-circle maker, and the owners told when a circle goes,
// so that none keeps a circle its view has deleted.
#include "browser/preview_circle.h"

namespace tessel::browser {

namespace {
PreviewCircleMaker maker = nullptr;
PreviewCircleForget forget = nullptr;
} // namespace

PreviewCircle::~PreviewCircle() {
    if (forget) forget(this);
}

void setPreviewCircleMaker(PreviewCircleMaker m) { maker = m; }
PreviewCircle *makePreviewCircle(t_object *owner) { return maker ? maker(owner) : nullptr; }
void setPreviewCircleForget(PreviewCircleForget f) { forget = f; }

} // namespace tessel::browser
