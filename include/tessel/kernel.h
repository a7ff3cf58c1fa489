/* Kernel core: memory, symbols, atoms, collections, dispatch, outlets and
 * inlets, threads and timing. */
#ifndef TESSEL_KERNEL_H
#define TESSEL_KERNEL_H

#include "tessel/kernel/types.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/thread.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/message_stack.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/systime.h"
#include "tessel/kernel/utf.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/message_eval.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/quickmap.h"
#include "tessel/kernel/systimer.h"
#include "tessel/kernel/parallel.h"
#include "tessel/kernel/multigraph.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/schedule.h"
#include "tessel/kernel/backgroundtask.h"
#include "tessel/kernel/fileio.h"
#include "tessel/kernel/legacy_shims.h"

#endif
