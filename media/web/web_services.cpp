// The browsers layer's services to the web view (media/web/web_services.h).
#include "media/web/web_services.h"

namespace tessel::media::web {

namespace {
WebServices &installed() {
    static WebServices services;
    return services;
}
} // namespace

void installWebServices(const WebServices &services) { installed() = services; }
const WebServices &webServices() { return installed(); }

} // namespace tessel::media::web
