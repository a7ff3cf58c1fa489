// The creation context of boxes (see creation_context.h).
#include "patcher/creation_context.h"

#include "tessel/kernel/symbol.h"

namespace tessel::patcher {

CreationContext::CreationContext(t_jpatcher *p) {
    t_symbol *sP = gensym("#P");
    previousPatcher_ = sP->s_thing;
    sP->s_thing = p;
}

CreationContext::~CreationContext() { gensym("#P")->s_thing = previousPatcher_; }

} // namespace tessel::patcher
