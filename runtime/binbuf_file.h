// Inside view of binbuf files: the protected flag that reading a version-3
// file sets, which the text editor tests after a read and clears.
#pragma once

namespace tessel::runtime {

bool binbufFileProtected();
void binbufFileClearProtected();

} // namespace tessel::runtime
