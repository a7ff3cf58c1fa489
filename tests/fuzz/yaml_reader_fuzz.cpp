// Fuzz target: any bytes as a YAML file through the yaml engine; what it
// reads must be written, read back, and written again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "inspector/console/console_entry.h"
#include "tessel/tessel.h"
#include "tessel/runtime/database_engine.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" void ext_main(void *);

namespace {

t_object *engine = nullptr;
t_yaml_read readYaml = nullptr;
t_yaml_write writeYaml = nullptr;
t_pathid folder = 0;
std::string folderPath;

void put(const char *name, const std::string &bytes) {
    FILE *f = std::fopen((folderPath + "/" + name).c_str(), "wb");
    if (!f) __builtin_trap();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) __builtin_trap();
    std::fclose(f);
}

std::string get(const char *name) {
    std::string bytes;
    FILE *f = std::fopen((folderPath + "/" + name).c_str(), "rb");
    if (!f) __builtin_trap();
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    ext_main(nullptr);
    engine = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("yaml"), 0, nullptr));
    if (!engine) __builtin_trap();
    readYaml = reinterpret_cast<t_yaml_read>(object_getmethod(engine, gensym("dictionary_yamlread")));
    writeYaml = reinterpret_cast<t_yaml_write>(object_getmethod(engine, gensym("dictionary_yamlwrite")));
    char made[] = "/tmp/yaml-fuzz-XXXXXX";
    if (!readYaml || !writeYaml || !mkdtemp(made)) __builtin_trap();
    folderPath = made;
    // The run ends by exit(): the folder goes with it.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folderPath, ec);
    });
    char name[MAX_PATH_CHARS];
    if (path_frompathname((folderPath + "/").c_str(), &folder, name) != 0) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    put("in.yaml", std::string(reinterpret_cast<const char *>(data), size));
    t_dictionary *d = nullptr;
    t_max_err read = readYaml(engine, "in.yaml", folder, &d);
    if ((read == 0) != (d != nullptr)) __builtin_trap();
    if (d) {
        // Whatever was read is UTF-8 and within the nesting limit, so it writes.
        if (writeYaml(engine, d, "once.yaml", folder) != 0) __builtin_trap();
        object_free(d);
        t_dictionary *again = nullptr;
        if (readYaml(engine, "once.yaml", folder, &again) != 0 || !again) __builtin_trap();
        if (writeYaml(engine, again, "twice.yaml", folder) != 0) __builtin_trap();
        object_free(again);
        if (get("once.yaml") != get("twice.yaml")) __builtin_trap();
    }
    // Read errors are posted; the console keeps entries until it opens.
    tessel::inspector::clearPendingConsoleEntries();
    return 0;
}
