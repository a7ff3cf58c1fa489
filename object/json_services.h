// What dictionaries ask of the runtime's JSON reader and writer: a dictionary
// written as JSON text, and JSON text read into a dictionary or a value. The
// reader and writer are objects of the runtime (freed with object_free). The
// application installs them before start-up; until then no writer or reader
// can be made, so each caller takes the path it takes when one cannot be
// allocated.
#pragma once

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

namespace tessel::object {

// Room for any text the reader's error string writes, terminator included.
constexpr int kJsonErrorTextSize = 512;

struct JsonServices {
    t_object *(*newWriter)() = nullptr;
    t_max_err (*writeDictionary)(t_object *writer, t_dictionary *d) = nullptr;
    // The written text (owned by the writer until detached).
    t_max_err (*writerOutput)(t_object *writer, t_handle *out) = nullptr;
    t_max_err (*detachOutput)(t_object *writer, t_atom_long detach) = nullptr;
    t_object *(*newReader)() = nullptr;
    t_max_err (*parse)(t_object *reader, const char *text, t_atom_long length, t_atom *result) = nullptr;
    // Why the last parse failed, into kJsonErrorTextSize bytes.
    t_max_err (*errorString)(t_object *reader, const char *text, char *buf) = nullptr;
};

JsonServices &jsonServices();

// Null without the service; the calls on a writer or reader go to the
// service that made it.
t_object *newJsonWriter();
t_max_err jsonWriteDictionary(t_object *writer, t_dictionary *d);
t_max_err jsonWriterOutput(t_object *writer, t_handle *out);
t_max_err jsonDetachOutput(t_object *writer, t_atom_long detach);
t_object *newJsonReader();
t_max_err jsonParse(t_object *reader, const char *text, t_atom_long length, t_atom *result);
t_max_err jsonErrorString(t_object *reader, const char *text, char *buf);

} // namespace tessel::object
