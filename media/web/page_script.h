// The script that gives a trusted page its `tessel` object (page_script.cpp).
#pragma once

#include <string>

namespace tessel::media::web {

// The script text, run at the start of every trusted page; the engine puts
// its view's page key, a secret text, in place of "@PAGEKEY@".
const char *pageScriptText();
// The script that hands a runtime-to-page message (its name and its
// arguments as JSON text) to the page's `tessel` object.
std::string pageDeliveryScript(const std::string &name, const std::string &argsJson);

} // namespace tessel::media::web
