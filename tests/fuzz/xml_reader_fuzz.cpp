// Fuzz target: any bytes through the XML reader; what it accepts must be
// written and read back, and writing it again must be stable.
#include <cstddef>
#include <cstdint>
#include <string>

#include "inspector/console/console_entry.h"
#include "runtime/xmltree_internal.h"
#include "tessel/object/object.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The document read from the bytes, or null when they do not parse.
t_xmltree_document *read(const std::string &bytes) {
    t_xmltree_document *doc = xmltree_document_new();
    if (!doc) __builtin_trap();
    if (xmltree_document_readbuffer(doc, bytes.data(), t_atom_long(bytes.size())) != 0) {
        object_free(doc);
        return nullptr;
    }
    return doc;
}

std::string write(t_xmltree_document *doc) {
    std::string text;
    if (!tessel::runtime::xml::documentText(doc, &text)) __builtin_trap();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    t_xmltree_document *doc = read(std::string(reinterpret_cast<const char *>(data), size));
    // Parse errors are posted; the console keeps entries until it opens, so
    // they are dropped here to keep a long run's memory flat.
    tessel::inspector::clearPendingConsoleEntries();
    if (!doc) return 0;
    std::string once = write(doc);
    object_free(doc);
    t_xmltree_document *again = read(once);
    if (!again) __builtin_trap();
    std::string twice = write(again);
    object_free(again);
    t_xmltree_document *third = read(twice);
    if (!third) __builtin_trap();
    if (write(third) != twice) __builtin_trap();
    object_free(third);
    return 0;
}
