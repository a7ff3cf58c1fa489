// What the web view asks of the browsers layer above it: turning a custom
// scheme request into output or a message to `tessel`, and the reference
// window's search. Installed at start-up (app/startup/layer_services.cpp);
// while nothing is installed a request does nothing.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::media::web {

struct WebServices {
    // (outlet, scheme text, rest text)
    void (*schemeDispatch)(void *outlet, const char *scheme, const char *rest) = nullptr;
    // (web view, its current address, request text)
    void (*searchRedirect)(t_object *web, const char *address, const char *request) = nullptr;
};

void installWebServices(const WebServices &services);
const WebServices &webServices();

} // namespace tessel::media::web
