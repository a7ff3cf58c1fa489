// Inside view of the box colours: setting them, and the preference file
// they are kept in, which the application's text preference files write and
// read (until it installs its own, nothing is written and reading fails).
#pragma once

#include "tessel/kernel/types.h"
#include "tessel/runtime/boxcolor.h"

namespace tessel::runtime {

// Stores the colour of an index 0-15 (others are ignored); with save set,
// the file is written.
void boxcolorSet(int32_t index, const t_rgbcolor &c, bool save);
// The "boxcolor" message of the global object: indexes 1-15 from 8-bit
// components.
void boxcolorMessage(int32_t index, int32_t red, int32_t green, int32_t blue, bool save);
// The colour of an index 0-15 (others give index 0), without the report
// box_getcolor makes.
t_rgbcolor boxcolorAt(int32_t index);
// Reads the file, whose lines are messages to the global object.
t_max_err boxcolorsRead();

// The text preference files: a writer takes the message lines (one message
// per semicolon) and the file name; a reader sends the lines of the named
// file to the global object.
using TextPreferenceWriter = bool (*)(t_binbuf *lines, const char *filename);
using TextPreferenceReader = t_max_err (*)(const char *filename);
void setTextPreferenceFiles(TextPreferenceWriter writer, TextPreferenceReader reader);

} // namespace tessel::runtime
