// Whether a folder is one of the user's own: what it names after every link
// is resolved lies in the user's home folder (or is it) and belongs to the
// user. Folders elsewhere need the user's word before something another
// program asked for is taken from them.
#pragma once

#include <string>

namespace tessel::platform {

bool isUsersOwnFolder(const std::string &path);

} // namespace tessel::platform
