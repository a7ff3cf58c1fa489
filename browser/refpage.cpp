// Reference pages. Their first form makes no tables: the reference views
// arrive with the browser subsystem.
#include "browser/refpage.h"

namespace tessel::browser {

void refpage_init() {}

} // namespace tessel::browser
