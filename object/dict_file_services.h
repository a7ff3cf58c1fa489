// What the dict objects' "read" and "write" ask of the layers above: a file
// found by name, the open and save dialogs, the dictionary file functions
// (JSON), the YAML bridge and a file's absolute path. The application
// installs them before start-up. Until then no file is found, read or
// written and no dialog shows: a read answers "file not found" (or fails
// without a name), a write fails.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::object {

// Room for a file name the dialogs and the file lookup write (the path
// layer's MAX_PATH_CHARS).
constexpr int kDictFileNameChars = 2048;

struct DictFileServices {
    // The name in Unicode's composed form, in place.
    void (*normaliseName)(char *name) = nullptr;
    // Finds the file: its folder and type; 0 when found.
    int16_t (*locate)(char *name, t_pathid *path, t_fourcc *type) = nullptr;
    // The open dialog for any type, and the save dialog with its prompt and
    // the types offered; 0 when a file was chosen.
    int16_t (*openDialog)(char *name, t_pathid *path, t_fourcc *type) = nullptr;
    int16_t (*saveDialog)(const char *prompt, char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                          int16_t count) = nullptr;
    t_max_err (*readJson)(const char *name, t_pathid path, t_dictionary **d) = nullptr;
    t_max_err (*writeJson)(t_dictionary *d, const char *name, t_pathid path) = nullptr;
    t_max_err (*readYaml)(const char *name, t_pathid path, t_dictionary **d) = nullptr;
    t_max_err (*writeYaml)(t_dictionary *d, const char *name, t_pathid path) = nullptr;
    // The file's absolute system path into 512 bytes; 0 when made.
    int16_t (*absolutePath)(t_pathid path, const char *name, char *full) = nullptr;
};

DictFileServices &dictFileServices();

} // namespace tessel::object
