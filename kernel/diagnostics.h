// The runtime's diagnostic flag ("debug" of the global object): while it is
// on, the class model, the registry and the scheduler post diagnostic lines.
#pragma once

namespace tessel::kernel {

bool diagnosticsOn();
void setDiagnostics(bool on);

} // namespace tessel::kernel
