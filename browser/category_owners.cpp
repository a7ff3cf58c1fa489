// The owner classes' registrations in their fixed order.
#include "browser/category_owners.h"

namespace tessel::browser {

void categoryowners_initclasses() {
    for (void (*init)() : {objects_categoryowner_initclass, audio_categoryowner_initclass,
                           video_categoryowner_initclass, image_categoryowner_initclass,
                           snippet_categoryowner_initclass, vorlix_categoryowner_initclass,
                           lumo_categoryowner_initclass, collections_categoryowner_initclass,
                           plugin_categoryowner_initclass, kytdsp_categoryowner_initclass,
                           kytwft_categoryowner_initclass, kytop_dsp_categoryowner_initclass,
                           kytop_wft_categoryowner_initclass})
        init();
}

} // namespace tessel::browser
