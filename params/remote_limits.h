// What the remote facility accepts from a peer and how long it waits: the
// peer is another program, so every size it announces and every wait for it
// is bounded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel::params {

// A message line (without its CR LF) longer than this is refused.
constexpr size_t kMaxLineBytes = 64 * 1024;
// Content of 0 to this many bytes; a larger announced length is refused.
constexpr int64_t kMaxContentBytes = 16 * 1024 * 1024;
// The writer composes the line up to the selector in an area of this size.
constexpr size_t kLineHeadBytes = 2048;
// A selector keeps at most this many bytes when read.
constexpr size_t kMaxSelectorBytes = 2047;

// Connections a listener has handed out and not yet seen finish; further
// peers wait in the listening queue until one ends.
constexpr int kMaxConnections = 32;

// A client's connect, as the TCP transport has always waited.
constexpr int kConnectTimeoutMs = 100;
// A peer must deliver its whole request (token line, line and content)
// within this time of being accepted ...
constexpr int kRequestTimeoutMs = 10'000;
// ... and no single wait for its next bytes may last longer than this.
constexpr int kIdleTimeoutMs = 5'000;
// A client waits this long for the response (the served method runs on the
// peer's main thread, which may be busy for a while).
constexpr int kResponseTimeoutMs = 60'000;
// After the response, the server waits this long for the peer to close.
constexpr int kDisconnectTimeoutMs = 2'000;
// A write that cannot move on for this long fails.
constexpr int kWriteTimeoutMs = 10'000;
// A TCP peer's token line must arrive within this time of the connect.
constexpr int kTokenTimeoutMs = 2'000;

} // namespace tessel::params
