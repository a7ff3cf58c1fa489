// libcrypto is loaded by the runtime's first base64 or digest, not with the
// runtime, and the calls made through the forwarding entries reach it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tessel/kernel/memory.h"
#include "tessel/runtime/string_utils.h"

namespace {

bool mapped(const std::string &library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos) return true;
    return false;
}

TEST(CryptoLibrary, IsLoadedByTheFirstCallAndEncodesThen) {
    // Nothing in this program encodes base64 or makes a digest before this test.
    EXPECT_FALSE(mapped("libcrypto")) << "loaded with the runtime";
    char *encoded = nullptr;
    uint64_t length = 0;
    ASSERT_EQ(base64_encode(reinterpret_cast<const unsigned char *>("hello"), 5, &encoded, &length), 0);
    EXPECT_TRUE(mapped("libcrypto"));
    ASSERT_NE(encoded, nullptr);
    EXPECT_EQ(std::string(encoded), "aGVsbG8=");
    sysmem_freeptr(encoded);
}

} // namespace
