// Inside view of the inspector box "inspector": the box of an inspector
// window's patcher that shows the attributes of the objects it inspects,
// one component per view of that patcher.
#pragma once

namespace tessel::inspector {

// Registers the box class and the single inspector's, and defines the
// inspector's preferences and the listener that keeps its recent
// attributes with the preference file; once.
void inspectorClassesInit();

} // namespace tessel::inspector
