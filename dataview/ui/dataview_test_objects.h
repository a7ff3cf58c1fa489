// The data view's own test boxes: "jdatatest" and "fcb".
#pragma once

namespace tessel::dataview {

// Registers "jdatatest", then "fcb".
void jdatatest_initclass();

} // namespace tessel::dataview
