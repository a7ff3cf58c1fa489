// System information: the operating system's description for support
// information (the distribution, its kernel and build, the address width),
// the kernel's version numbers, and the application's names with the hook
// symbol that publishes the display name.
#include "runtime/system_info.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/executable.h"
#include "platform/system_info.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysinfo.h"

namespace tessel::runtime {

namespace {

std::mutex infoMutex;
char infoText[512] = "";

// The build of a kernel release: the number after its first dash when one
// stands there ("6.1.0-18-amd64" is build 18), else its patch level.
int buildOf(const std::string &release, int patch) {
    size_t dash = release.find('-');
    if (dash != std::string::npos && dash + 1 < release.size() && release[dash + 1] >= '0' &&
        release[dash + 1] <= '9')
        return std::atoi(release.c_str() + dash + 1);
    return patch;
}

struct AppNames {
    std::once_flag once;
    char file[256] = "";
    char display[256] = "Tessel";
};
AppNames &appNames() {
    static AppNames n;
    return n;
}

} // namespace

std::string describeSystem(const std::string &systemName, const std::string &release, int bits) {
    platform::KernelVersion v;
    std::sscanf(release.c_str(), "%d.%d.%d", &v.major, &v.minor, &v.patch);
    char text[512];
    std::snprintf(text, sizeof text, "%s, Linux %d.%d.%d (build %d)%s", systemName.c_str(), v.major, v.minor,
                  v.patch, buildOf(release, v.patch), bits == 64 ? ", 64-bit" : bits == 32 ? ", 32-bit" : "");
    return text;
}

std::string systemInformationText() {
    std::lock_guard<std::mutex> g(infoMutex);
    return infoText;
}

const char *applicationFileName() { return appNames().file; }
const char *applicationDisplayName() { return appNames().display; }

} // namespace tessel::runtime

using namespace tessel;

int32_t sysinfo_getosversion(int32_t *major, int32_t *minor, int32_t *build) {
    platform::KernelVersion v;
    if (!platform::kernelVersion(&v)) return build ? *build : 0;
    int32_t b = runtime::buildOf(platform::kernelRelease(), v.patch);
    if (major) *major = v.major;
    if (minor) *minor = v.minor;
    if (build) *build = b;
    return b;
}

int32_t sysinfo_osdescription(void) {
    std::string release = platform::kernelRelease();
    if (release.empty()) return 0;
    std::string text = runtime::describeSystem(platform::systemName(), release, platform::machineBits());
    std::lock_guard<std::mutex> g(runtime::infoMutex);
    std::snprintf(runtime::infoText, sizeof runtime::infoText, "%s", text.c_str());
    return 1;
}

t_max_err sysinfo_query(void *) {
    post_bug("sysinfo_query: no longer supported");
    return -1;
}

void appname_init(void) {
    runtime::AppNames &n = runtime::appNames();
    std::call_once(n.once, [&n] {
        std::string path = platform::executablePath();
        size_t slash = path.rfind('/');
        std::snprintf(n.file, sizeof n.file, "%s", slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
        // The display name has no resource to come from on this system.
        gensym("__#appname#__")->s_thing = n.display;
    });
}
