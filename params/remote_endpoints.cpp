// The remote facility's places in the user's runtime folder: socket paths by
// name, and the token files of TCP listeners ("tcp-<port>.token", written
// whole through a temporary file, so a reader never sees half a token).
#include "params/remote_endpoints.h"

#include <cstdio>

#include "platform/file.h"
#include "platform/local_socket.h"
#include "platform/private_folder.h"
#include "platform/secure_random.h"

namespace tessel::params {

namespace {

// Builds the paths and token text that both ends of a remote connection must agree on. Everything
// starts from remoteFolder(), and an empty string is the shared failure value, so path and token
// functions return empty when the folder cannot be had. A token is created, written under its
// port, read back for comparison before removal, and matched in its line form.
constexpr size_t kTokenBytes = 32; // 256 random bits, written as 64 hex digits
constexpr const char *kTokenLinePrefix = "remote token ";

std::string tokenFileName(int port) { return "tcp-" + std::to_string(port) + ".token"; }

bool isPlainName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

std::string remoteFolder() {
    std::string runtime = platform::userRuntimeFolder();
    if (runtime.empty()) return {};
    std::string folder = runtime + "/tessel";
    return platform::makePrivateFolder(folder) == 0 ? folder : std::string();
}

std::string localSocketPath(const std::string &name) {
    std::string user = platform::userLoginName();
    std::string folder = remoteFolder();
    // The check covers the joined text, since that is the file name used: "alice" with "a/b" is
    // refused for its slash.
    if (!isPlainName(user + name) || folder.empty()) return {};
    return folder + "/" + user + name;
}

std::string tokenCreate(int port) {
    std::string folder = remoteFolder();
    unsigned char bytes[kTokenBytes];
    if (folder.empty() || !platform::secureRandomBytes(bytes, sizeof bytes)) return {};
    std::string token;
    // Two digits and the terminating zero that snprintf writes.
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        token += hex;
    }
    if (platform::writeFileReplacing(folder, tokenFileName(port), token.data(), token.size()) != 0) return {};
    return token;
}

std::string tokenRead(int port) {
    std::string folder = remoteFolder();
    if (folder.empty()) return {};
    std::string path = folder + "/" + tokenFileName(port);
    int err = 0;
    platform::File *f = platform::fileOpen(path.c_str(), platform::kFileRead, false, &err);
    if (!f) return {};
    // One byte more than a token, so a file of 65 bytes or more fails the length check below
    // instead of passing as its first 64.
    char buf[kTokenBytes * 2 + 1];
    uint64_t done = 0;
    platform::fileRead(f, buf, sizeof buf, &done);
    platform::fileClose(f);
    if (done != kTokenBytes * 2) return {};
    return std::string(buf, size_t(done));
}

void tokenRemove(int port, const std::string &token) {
    // tokenRead gives empty on failure, which would equal an empty token, hence the first test. A
    // file since rewritten with another token stays.
    if (token.empty() || tokenRead(port) != token) return;
    std::string folder = remoteFolder();
    if (!folder.empty()) platform::fileDelete((folder + "/" + tokenFileName(port)).c_str());
}

std::string tokenLine(const std::string &token) { return kTokenLinePrefix + token; }

bool tokenLineMatches(const std::string &line, const std::string &token) {
    std::string expected = tokenLine(token);
    // An empty token would otherwise match the bare prefix. Equal sizes (13 + 64 = 77 for a
    // created token) also keep expected[i] in range.
    if (token.empty() || line.size() != expected.size()) return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < line.size(); ++i) differ |= static_cast<unsigned char>(line[i] ^ expected[i]);
    return differ == 0;
}

} // namespace tessel::params
