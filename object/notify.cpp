// Notification of attached clients. Until the registry lands no object has
// clients, so there is no one to tell.
#include "tessel/object/notify.h"

t_max_err object_notify(void *, t_symbol *, void *) { return KERNEL_ERR_NONE; }
