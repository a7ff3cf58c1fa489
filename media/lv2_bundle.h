// The plug-ins an LV2 bundle folder holds, by URI: the hosting toolkit names
// LV2 plug-ins by URI and has no lookup by bundle, so the bundle is read on
// its own with the LV2 library the toolkit carries.
#pragma once

#include <string>
#include <vector>

namespace tessel::media {

// The URIs of the plug-ins the bundle describes, in its order; none when the
// folder is no LV2 bundle.
std::vector<std::string> lv2BundlePlugins(const std::string &bundleFolder);

} // namespace tessel::media
