/*
 * Ties the console record and the debugger output capture to the lifetime of test objects. Console
 * queries fetch the record afresh, so each sees what was posted up to that call.
 */
#include "support/console_capture.h"

#include "platform/debug_output.h"

namespace tessel::test {

ConsoleCapture::ConsoleCapture() { inspector::openConsoleRecord(); }

ConsoleCapture::~ConsoleCapture() { inspector::closeConsoleRecord(); }

std::vector<inspector::ConsoleEntry> ConsoleCapture::entries() const { return inspector::consoleRecord(); }

std::vector<std::string> ConsoleCapture::texts() const {
    std::vector<std::string> out;
    for (auto &e : entries()) out.push_back(e.text);
    return out;
}

bool ConsoleCapture::contains(const std::string &text) const {
    for (auto &e : entries())
        if (e.text == text) return true;
    return false;
}

bool ConsoleCapture::mentions(const std::string &fragment) const {
    for (auto &e : entries())
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}

DebugOutputCapture::DebugOutputCapture() { platform::debugOutputCaptureBegin(); }

DebugOutputCapture::~DebugOutputCapture() {
    // Ends the capture only if take() has not already done so, keeping each begin matched by one
    // end.
    if (!taken_) platform::debugOutputCaptureEnd();
}

std::string DebugOutputCapture::take() {
    // Taking the text ends the capture, so later output is not collected.
    taken_ = true;
    return platform::debugOutputCaptureEnd();
}

} // namespace tessel::test
