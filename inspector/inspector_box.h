// Inside view of the inspector box "inspector": the box of an inspector
// window's patcher that shows the attributes of the objects it inspects,
// one component per view of that patcher.
#pragma once

namespace tessel::inspector {

// Registers the box class (once) and defines the inspector's preferences.
void inspectorClassesInit();

} // namespace tessel::inspector
