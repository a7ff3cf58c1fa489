// The rest of the load-bang queue, for the patcher layer and the loader.
#pragma once

#include "tessel/builtins/loadbang.h"

// Drops the queue without telling anyone (not while a dequeue runs).
void loadbang_clearqueue(void);
// Unlinks one object from the queue, if it is there.
void loadbang_removefromqueue(t_object *x);
// Sends "loadbang" into the patcher's subpatchers, innermost first, each
// once, then to the patcher itself.
void loadbang_sendtopatcher(t_object *patcher);
// Whether a dequeue is delivering now.
bool loadbang_isdequeueing(void);

// Makes the queue the one patcher loading serves (files/load_services.h).
// Called at start-up before the first file loads.
void loadbang_installqueue(void);
