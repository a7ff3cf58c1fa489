// Direct-call messages pass their arguments and results as machine words:
// these turn a word into the integer it carries and back.
#pragma once

#include <cstdint>

namespace tessel::media {

inline void *wordResult(intptr_t v) { return reinterpret_cast<void *>(v); }
inline intptr_t wordValue(void *p) { return reinterpret_cast<intptr_t>(p); }

} // namespace tessel::media
