// The device-file chunk reader over bytes, which the file reader and the
// fuzz target share, and the writer behind "makeatsd".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/files/device_file.h"

namespace tessel::files {

struct DeviceChunk {
    t_fourcc tag;
    std::string_view data;
    size_t end; // offset just past the chunk
};

// The first chunk tagged `tag` (0: any) at or after `from`; none when a
// header is short or a length runs past the bytes.
std::optional<DeviceChunk> findDeviceChunk(std::string_view bytes, size_t from, t_fourcc tag);

struct DeviceContents {
    t_fourcc type = 0;        // as read, the four bytes big-endian
    std::string_view patcher; // the 'ptch' data
};
// The device type and the patcher chunk found behind it; none without both.
std::optional<DeviceContents> readDevice(std::string_view bytes);

// The bytes of a device file: 'ampf' with the type, 'anno' when the
// annotation is not empty (with its zero byte), then 'ptch'.
std::string deviceFileBytes(t_fourcc type, const std::string &annotation, std::string_view patcher);

// Packs the patcher file into "<base>.atsd" beside it, replacing one that
// exists; 0, or -1 (an empty or unreadable source writes nothing).
int makeDeviceFile(t_fourcc type, const char *name, t_pathid path, const char *annotation);
// The handler of tessel's "makeatsd".
void *makeatsdMessage(void *, t_symbol *, t_atom_long argc, t_atom *argv);
// The handler of tessel's "openatsd": the patcher of a device file, opened
// in a window under the name "testdevice".
void *openatsdMessage(void *, t_symbol *, t_atom_long argc, t_atom *argv);

// The record of the device load in effect (null when none), cleared of the
// patcher it last recorded so that the next patcher made is recorded.
t_dictionary *deviceLoadInfo();
// A device file loaded as a patcher, inside a device load of its own.
t_object *loadDeviceFile(const char *name, t_pathid path);

} // namespace tessel::files
