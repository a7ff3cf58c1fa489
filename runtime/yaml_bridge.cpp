// The YAML bridge: one "yaml" engine object made on first use, its read and
// write methods kept; a failed creation is tried again at the next use.
#include "runtime/yaml_bridge.h"

#include <mutex>

#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/database.h"
#include "tessel/runtime/database_engine.h"
#include "tessel/runtime/post.h"

namespace {

std::mutex bridgeLock; // guards the three below
t_object *engine = nullptr;
t_yaml_read readMethod = nullptr;
t_yaml_write writeMethod = nullptr;

void initLocked() {
    if (engine) return;
    engine = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("yaml"), 0, nullptr));
    if (!engine) {
        error("yaml: no YAML engine: the class \"yaml\" cannot be made");
        return;
    }
    readMethod = reinterpret_cast<t_yaml_read>(object_getmethod(engine, gensym("dictionary_yamlread")));
    writeMethod = reinterpret_cast<t_yaml_write>(object_getmethod(engine, gensym("dictionary_yamlwrite")));
}

} // namespace

void yamlbridge_init(void) {
    std::lock_guard<std::mutex> hold(bridgeLock);
    initLocked();
}

namespace tessel::runtime {

t_max_err yamlRead(const char *filename, t_pathid path, t_dictionary **out) {
    if (!out) return -1;
    *out = nullptr;
    std::lock_guard<std::mutex> hold(bridgeLock);
    initLocked();
    if (!engine || !readMethod || !filename) return -1;
    return readMethod(engine, filename, path, out) == 0 && *out ? 0 : -1;
}

t_max_err yamlWrite(t_dictionary *d, const char *filename, t_pathid path) {
    std::lock_guard<std::mutex> hold(bridgeLock);
    initLocked();
    if (!engine || !writeMethod || !d || !filename) return -1;
    return writeMethod(engine, d, filename, path) == 0 ? 0 : -1;
}

} // namespace tessel::runtime
