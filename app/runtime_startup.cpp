// The kernel's start and stop order. Each subsystem's start joins this list
// in its place as it is built; nothing else may run before the symbol table.
#include <atomic>

#include "kernel/legacy_shims.h"
#include "kernel/send_guard.h"
#include "kernel/qelem.h"
#include "kernel/thread_state.h"
#include "object/class_record.h"
#include "object/event_context.h"
#include "tessel/app/runtime.h"
#include "tessel/kernel/message_stack.h"
#include "tessel/kernel/backgroundtask.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/runtime/charset.h"
#include "tessel/runtime/fontinfo.h"
#include "tessel/runtime/globalsymbol.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/regex.h"
#include "tessel/runtime/sysinfo.h"

namespace {
std::atomic<bool> started{false};
}

void runtime_startup(void) {
    if (started.exchange(true)) return;
    gensym_init();                        // symbols and the static symbols
    tessel::kernel::threadLayerInit();    // main thread, thread marks, stack limit
    tessel::kernel::sendGuardInit();      // outlet send states: process barrier, thread-end release
    tessel::object::objectSystemInit();   // once, before any class is registered; makes the global scheduler
    tessel::object::eventContextInit();   // freeing clears event contexts' objects
    tessel::kernel::legacyShimsInit(0x0600); // event numbers advance by evnum_incr; version 6.0
    msg_stack_setup();                    // message-stack classes and "__MSG_STACK_CURRENT__"
    tessel::kernel::queueInit();          // "idlepriority", queue hooks, sysqelem class
    charset_converter_initclass();        // first internal class: text files need it
    jsonreader_initclass();               // JSON reader and writer: every JSON file passes through them
    jsonwriter_initclass();
    proxy_initclass();                    // inlet proxies
    appname_init();                       // the application's names and "__#appname#__"
    fontmap_init();                       // the font map, then regular expressions
    tesselpcre_initclass();
    globalsymbol_initclass();             // global symbols, at the end of the classes
    systimer_start();                     // last: the 1 ms system timer
}

void runtime_shutdown(void) {
    if (!started.load()) return;
    backgroundtask_joinall();       // the workers finish what they run
    systimer_stop();                // before MIDI shuts down
    tessel::kernel::runQuitTasks(); // newest first
}
