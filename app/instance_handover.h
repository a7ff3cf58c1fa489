// One running instance per executable path and display: the first launch
// holds a lock and listens on a local socket in the user's runtime folder; a
// second launch of the same executable on the same display sends it its
// arguments, as a list, and ends. Both ends check that the other runs as the
// same user. Instances on other displays run side by side; the temporary
// folders named after the program belong to the first of them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessel::app {

// What a second launch hands over: the sender's current folder (relative
// paths are taken from it) and its arguments exactly as it got them.
struct HandedOver {
    std::string folder;
    std::vector<std::string> arguments;
};

// The bytes on the socket: a magic word, the number of texts, then each
// text as its length and bytes (lengths are 32-bit, big-endian). The texts
// are the application name, the folder, then the arguments.
std::string encodeHandOver(const std::string &appName, const HandedOver &h);
// Null for anything that is not a whole, well-formed message of this
// application: wrong magic, counts or lengths out of bounds, a short or
// overlong message, another application's name.
std::optional<HandedOver> decodeHandOver(const std::string &bytes, const std::string &appName);

enum class InstanceRole {
    First,   // this process runs; it holds the lock and listens
    HandedOn, // another instance runs and took the arguments: end with 0
    Failed,  // another instance runs but could not be reached
};

// At program entry, before the toolkit starts. The key is the application
// name (the executable's path) and the display, so copies at different
// paths, or on different displays, run side by side. Without a usable
// runtime folder the process runs on its own.
InstanceRole claimInstance(const std::string &appName, const HandedOver &mine);

// What this run adds to the names of the temporary folders named after the
// program: nothing when it has them to itself (no other instance of a
// program of that name runs, or no instance was claimed), else "-" and its
// process id, so that it neither empties nor removes another's.
const std::string &runFolderTag();

// In the first instance: from now on each hand-over is given to `deliver`
// on the listener's thread (the caller moves it to the main thread); those
// that arrived earlier are given at once, in order.
void deliverHandOvers(std::function<void(HandedOver)> deliver);
// Stops listening and releases the lock (at shutdown; the system releases
// both when the process ends in any case).
void releaseInstance();

// The folder and base name of the lock and socket files of a name on the
// display given (the process's own by default).
std::string instanceKeyPath(const std::string &appName);
std::string instanceKeyPath(const std::string &appName, const std::string &display);

} // namespace tessel::app
