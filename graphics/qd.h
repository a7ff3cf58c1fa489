// The "qd" state class of the older QuickDraw-style drawing calls.
#pragma once

namespace tessel::graphics {

// Registers "qd" in the "nobox" namespace, once.
void qd_initclass();

} // namespace tessel::graphics
