// The reference-page tables, made by the object-system start-up.
#pragma once

namespace tessel::browser {

void refpage_init();

} // namespace tessel::browser
