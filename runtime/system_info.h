// Inside view of the system information: the texts that the support
// information and the application read.
#pragma once

#include <string>

namespace tessel::runtime {

// The last description sysinfo_osdescription made (512 bytes at most).
std::string systemInformationText();

// The description in its system's form, built from the platform's answers
// (the tests' way in).
std::string describeSystem(const std::string &systemName, const std::string &kernelRelease, int machineBits);

// The executable's file name and the application's display name, after
// appname_init.
const char *applicationFileName();
const char *applicationDisplayName();

} // namespace tessel::runtime
