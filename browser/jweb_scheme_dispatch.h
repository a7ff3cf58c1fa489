// The web view's custom scheme requests in patcher terms
// (jweb_scheme_dispatch.cpp); installed into the web view at start-up.
#pragma once

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::browser {

// The atoms of a request's rest: one per segment.
std::vector<t_atom> schemeAtoms(const char *rest);
std::vector<std::string> segments(const std::string &rest);

} // namespace tessel::browser

// (outlet, scheme text, rest text)
void jweb_schemeurl_dispatch(void *outlet, const char *scheme, const char *rest);
// (web view, its current address, request text)
void jweb_searchredirect(t_object *web, const char *address, const char *request);
