// Inside view of the self-test classes: their slots in the object system's
// start-up (after the dictionary class, which their constructor needs).
#pragma once

namespace tessel::object {

void obexTesterClassInit();
void obexTesterSubclassInit();

} // namespace tessel::object
