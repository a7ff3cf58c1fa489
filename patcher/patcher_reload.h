// The patcher's side of watching its file: pausing the watch around its
// own writes, and taking the written file as its state without a reload.
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

void watchSuspend(t_jpatcher *x);
void watchResume(t_jpatcher *x);
// Every other patcher showing the file is told it changed; this one is not.
void watchTakeNewState(t_jpatcher *x);

void *writeMethod(t_jpatcher *x, t_symbol *s);
void *saveToHandleMethod(t_jpatcher *x);

} // namespace tessel::patcher
