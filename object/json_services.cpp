// The dictionaries' JSON calls (see the header). A writer or reader exists
// only when the service that makes it is installed, so the calls on one
// need no fallback of their own beyond refusing a null one.
#include "object/json_services.h"

namespace tessel::object {

namespace {
constexpr t_max_err kNoJsonService = KERNEL_ERR_GENERIC;
} // namespace

JsonServices &jsonServices() {
    static JsonServices services;
    return services;
}

t_object *newJsonWriter() {
    auto make = jsonServices().newWriter;
    return make ? make() : nullptr;
}

t_max_err jsonWriteDictionary(t_object *writer, t_dictionary *d) {
    auto write = jsonServices().writeDictionary;
    return writer && write ? write(writer, d) : kNoJsonService;
}

t_max_err jsonWriterOutput(t_object *writer, t_handle *out) {
    auto output = jsonServices().writerOutput;
    return writer && output ? output(writer, out) : kNoJsonService;
}

t_max_err jsonDetachOutput(t_object *writer, t_atom_long detach) {
    auto detachOutput = jsonServices().detachOutput;
    return writer && detachOutput ? detachOutput(writer, detach) : kNoJsonService;
}

t_object *newJsonReader() {
    auto make = jsonServices().newReader;
    return make ? make() : nullptr;
}

t_max_err jsonParse(t_object *reader, const char *text, t_atom_long length, t_atom *result) {
    auto parse = jsonServices().parse;
    return reader && parse ? parse(reader, text, length, result) : kNoJsonService;
}

t_max_err jsonErrorString(t_object *reader, const char *text, char *buf) {
    auto errorString = jsonServices().errorString;
    return reader && errorString ? errorString(reader, text, buf) : kNoJsonService;
}

} // namespace tessel::object
