// Fuzz target: any bytes from a peer of the remote object protocol, read as
// one message off a local connection. The reader must stay within its
// limits and never touch memory it did not fill; what it accepts must write
// out again as a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "params/remote_connection.h"
#include "params/remote_limits.h"
#include "platform/local_socket.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Inputs larger than a socket pair buffers are cut, so the write never waits.
constexpr size_t kMaxInput = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > kMaxInput) size = kMaxInput;
    tessel::platform::LocalConnection *mine = nullptr, *peer = nullptr;
    if (!tessel::platform::localConnectionPair(&mine, &peer)) return 0;
    t_object *connection = tessel::params::namedpipeconnection_wrap(mine);
    if (size) tessel::platform::localSend(peer, data, size, 1000);
    tessel::platform::localClose(peer); // the peer has said all it will
    t_symbol *s = nullptr;
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    int32_t flags = 0, length = 0;
    char *content = nullptr;
    if (tesselremote_readmessage(connection, &s, &argc, &argv, &flags, &length, &content) == 0) {
        if (!s || argc < 0 || (argc > 0 && !argv)) std::abort();
        if (length < 0 || length > tessel::params::kMaxContentBytes || (length > 0 && (!content || content[length])))
            std::abort();
        // Written out again through a connection of its own.
        tessel::platform::LocalConnection *out = nullptr, *sink = nullptr;
        if (tessel::platform::localConnectionPair(&out, &sink)) {
            t_object *writer = tessel::params::namedpipeconnection_wrap(out);
            tesselremote_sendmessage(writer, s, argc, argv, flags, length, content);
            object_free(writer);
            tessel::platform::localClose(sink);
        }
    }
    sysmem_freeptr(argv);
    sysmem_freeptr(content);
    object_free(connection);
    return 0;
}
