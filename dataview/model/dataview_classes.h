// The data view model's class set-ups, which the start-up table calls once
// (and which the first data view calls, for a program that makes one before
// the interface classes exist).
#pragma once

namespace tessel::dataview {

// "indexmap": a class record only, registered in no namespace.
void indexmapClassInit();
// "jcolumn" and "jdataview".
void dataviewClassInit();

} // namespace tessel::dataview
