/* Runtime services: posting, common symbols, text and data formats. */
#ifndef TESSEL_RUNTIME_H
#define TESSEL_RUNTIME_H

#include "tessel/runtime/post.h"
#include "tessel/runtime/common_symbols.h"
#include "tessel/runtime/string_utils.h"
#include "tessel/runtime/random.h"
#include "tessel/runtime/compat.h"
#include "tessel/runtime/symobject.h"
#include "tessel/runtime/charset.h"
#include "tessel/runtime/sysfile.h"
#include "tessel/runtime/lockfree_queue.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/xmltree.h"
#include "tessel/runtime/dateformat.h"
#include "tessel/runtime/sysinfo.h"
#include "tessel/runtime/regex.h"
#include "tessel/runtime/sysprocess.h"
#include "tessel/runtime/sysshmem.h"
#include "tessel/runtime/astar.h"
#include "tessel/runtime/globalsymbol.h"
#include "tessel/runtime/fifo.h"
#include "tessel/runtime/fontinfo.h"
#include "tessel/runtime/boxcolor.h"
#include "tessel/runtime/database.h"
#include "tessel/runtime/database_engine.h"
#include "tessel/runtime/syntax.h"
#include "tessel/runtime/connection.h"
#include "tessel/runtime/keystate.h"
#include "tessel/runtime/sysmenu.h"
#include "tessel/runtime/binbuf_file.h"

#endif
