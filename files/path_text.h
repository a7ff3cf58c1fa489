// Inside view of path texts: the steps every file operation shares, from a
// text or a (path, name) pair to the absolute native path it names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_system.h"
#include "tessel/files/path.h"

namespace tessel::files {

// The absolute native path of a text: conformed to the slash form, made
// absolute, trailing separators dropped (the root keeps its one). False
// when the text does not name a path of this system (a volume form such as
// C:/x, or a special folder that is not available).
bool nativeAbsolute(const char *text, char *out);

// Whether something exists at a full native path (links followed), with its
// status. A text with non-ASCII bytes is rewritten to its composed form when
// that form names the same item, or when only the composed form exists.
bool existingPath(char *path, platform::FileStatus *status);

// Whether the text holds a separator of path texts ('/', '\' or ':').
bool hasSeparator(const char *text);

// Whether a name is one name inside a folder: not empty, no separator, not
// "." or "..", and short enough to join to a folder.
bool isSingleName(const char *name);

// Whether a folder name ends in the plug-in bundle suffix ".tso".
bool isBundleName(const char *name);

// Rewrites a text of at most `capacity` bytes in normal form C when it
// holds non-ASCII bytes and the result fits.
void normaliseInPlace(char *text, size_t capacity);

// The full native path of a name in a folder record's folder: joined with one
// separator; an empty name gives the folder itself. False for a name that is
// not a single name or a result that is too long.
bool joinName(const t_pathentry &folder, const char *name, char *out);

// The full native path of a (path, name) pair: a folder identifier's folder
// joined with a single name, or, with the default path, a name holding
// separators taken as a full path of its own. Positive identifiers and
// unknown ones give false. With `mustExist` the item must be there.
bool pairPath(t_pathid path, const char *name, char *out, bool mustExist);

// File dates are seconds since 1 January 1904 (UTC); the system counts from
// 1970. Dates before 1904 are 0.
constexpr int64_t kSeconds1904To1970 = 2082844800;
inline uint64_t dateFromSystem(int64_t seconds) {
    return seconds < -kSeconds1904To1970 ? 0 : uint64_t(seconds + kSeconds1904To1970);
}
inline int64_t dateToSystem(uint64_t date) { return int64_t(date) - kSeconds1904To1970; }

} // namespace tessel::files
