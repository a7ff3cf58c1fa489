/*
 * Forwards the file layer's requests to a table of functions supplied from above, and answers with
 * a fixed fallback where a function is null. The table is published through one atomic pointer.
 * Each wrapper fetches it anew on every call, so installing or uninstalling takes effect from the
 * next call.
 */
#include "files/application_services.h"

#include <atomic>


namespace tessel::files {
namespace {

std::atomic<const ApplicationServices *> installed{nullptr};

// A static string, since the callers return a reference that must outlive the call.
const std::string &noText() {
    static const std::string none;
    return none;
}

} // namespace

// The caller's table need not outlive the call. There is a single copy, overwritten in place by a
// later install, so installing belongs before other threads start reading.
void installApplicationServices(const ApplicationServices *functions) {
    static ApplicationServices copy;
    if (!functions) {
        installed.store(nullptr, std::memory_order_release);
        return;
    }
    copy = *functions;
    // Release pairs with the acquire in applicationServices: a thread that sees the pointer also
    // sees the filled table.
    installed.store(&copy, std::memory_order_release);
}

const ApplicationServices &applicationServices() {
    static const ApplicationServices none{};
    const ApplicationServices *s = installed.load(std::memory_order_acquire);
    return s ? *s : none;
}

const std::string &applicationExecutablePath() {
    auto fn = applicationServices().executablePath;
    return fn ? fn() : noText();
}

const std::string &applicationSupportFolder() {
    auto fn = applicationServices().supportFolder;
    return fn ? fn() : noText();
}

bool applicationSafeMode() {
    auto fn = applicationServices().safeMode;
    return fn && fn();
}

bool applicationStandalone() {
    auto fn = applicationServices().standalone;
    return fn && fn();
}

// The fallback leaves the folder unwritten, so callers must check the result before using it.
t_max_err applicationPreferencesPath(const char *name, int16_t create, t_pathid *folder) {
    auto fn = applicationServices().preferencesPath;
    return fn ? fn(name, create, folder) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err applicationPreferencesSubpath(const char *name, t_pathid folder, int16_t create, t_pathid *subfolder) {
    auto fn = applicationServices().preferencesSubpath;
    return fn ? fn(name, folder, create, subfolder) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err readPreferenceDictionary(const char *filename, t_dictionary **d) {
    if (auto fn = applicationServices().readPreferenceDictionary) return fn(filename, d);
    // Unlike the path fallbacks, this one clears the output, so the caller holds no stale
    // dictionary.
    if (d) *d = nullptr;
    return KERNEL_ERR_GENERIC;
}

t_max_err writePreferenceDictionary(t_dictionary *d, const char *filename) {
    auto fn = applicationServices().writePreferenceDictionary;
    return fn ? fn(d, filename) : t_max_err(KERNEL_ERR_GENERIC);
}

int16_t askUser(const char *message, const char *explanation, const char *button1, const char *button2,
                const char *button3, int16_t button1enabled) {
    auto fn = applicationServices().askUser;
    // 0 lies outside the button numbers 1 to 3, so it matches no button.
    return fn ? fn(message, explanation, button1, button2, button3, button1enabled) : 0;
}

void walkStartupFolder(t_pathid folder) {
    if (auto fn = applicationServices().walkStartupFolder) fn(folder);
}

void refreshExtrasMenu() {
    if (auto fn = applicationServices().refreshExtrasMenu) fn();
}

const char *translatedText(const char *text) {
    auto fn = applicationServices().translate;
    // The fallback is the caller's own pointer, so the result may live only as long as the
    // argument.
    return fn ? fn(text) : text;
}

const char *translatedFormat(const char *format) {
    auto fn = applicationServices().translateFormat;
    return fn ? fn(format) : format;
}

const std::string &applicationRunFolderTag() {
    auto fn = applicationServices().runFolderTag;
    return fn ? fn() : noText();
}

} // namespace tessel::files
