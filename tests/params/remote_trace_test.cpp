#include <gtest/gtest.h>

#include <string>

#include "params/remote_support.h"
#include "support/atom_makers.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"

using namespace tessel::test;

namespace {

void debugipc(t_atom_long on) {
    t_atom a = longAtom(on);
    typedmess(static_cast<t_object *>(gensym("tessel")->s_thing), gensym("debugipc"), 1, &a);
}

// The traffic is traced to the debug output while the global object's
// "debugipc" is on, and never reaches the console.
TEST(RemoteTrace, TheSwitchSendsTheTrafficToTheDebugOutputOnly) {
    startServer({});
    t_object *served = newRemoteTestObject("remote_test_trace");
    ConsoleCapture console;
    {
        DebugOutputCapture debug;
        t_object *proxy = remote_object_get(pipeServerAddress().c_str(), gensym("remote_test_trace"));
        ASSERT_NE(proxy, nullptr);
        object_free(proxy);
        EXPECT_EQ(debug.take(), "");
    }
    debugipc(1);
    DebugOutputCapture debug;
    t_object *proxy = remote_object_get(pipeServerAddress().c_str(), gensym("remote_test_trace"));
    ASSERT_NE(proxy, nullptr);
    debugipc(0);
    object_free(proxy);
    std::string text = debug.take();
    EXPECT_NE(text.find("TESSEL (0.     0): tesselremote_sendmessage: (main thread) [remote message object_get "
                        "\"remote_test_trace\"]\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("called on main thread\n"), std::string::npos);
    EXPECT_NE(text.find("tesselserver_handleconnection: x="), std::string::npos);
    EXPECT_NE(text.find("s=object_get_response argc=2 flags=0 contentlength=0\n"), std::string::npos);
    EXPECT_TRUE(console.texts().empty());
    object_free(served);
    stopServer();
}

} // namespace
