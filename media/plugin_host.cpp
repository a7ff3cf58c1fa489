// What every plug-in wrapper shares: the toolkit's plug-in format manager
// with the formats it hosts on this system (VST3 and LV2), the preset file
// types of a format, and the plug-in descriptions of a file.
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/fourcc.h"
#include "media/jpluginwrapper.h"
#include "media/lv2_bundle.h"
#include "platform/private_folder.h"

namespace tessel::media {

namespace {

using kernel::fourcc;

// The VST preset files: banks and programs. The VST3 format stands in for
// VST 2 here, so it carries them too.
const t_presettypes kVstPresets{true, fourcc("AFxB"), fourcc("AFxP"), "fxb", "fxp"};
constexpr const char *kLv2FormatName = "LV2";

// The toolkit searches LV2 plug-ins folder by folder, and takes every
// folder inside a searched one for a bundle. Each bundle is therefore
// searched once, through a private folder of this process that holds a
// link to it alone (removed at exit; the link never followed).
struct Lv2Search {
    std::mutex lock;
    std::string scratch;
    int links = 0;
    std::map<std::string, std::vector<std::string>> searched; // real bundle path -> its plug-ins
};

Lv2Search &lv2Search() {
    static Lv2Search *s = [] {
        auto *made = new Lv2Search;
        std::atexit([] {
            if (!lv2Search().scratch.empty()) platform::deleteFolderTree(lv2Search().scratch);
        });
        return made;
    }();
    return *s;
}

// The bundle's plug-ins, the bundle made known to the toolkit first.
std::vector<std::string> searchBundle(juce::AudioPluginFormat &format, const juce::File &bundle) {
    Lv2Search &s = lv2Search();
    std::lock_guard<std::mutex> g(s.lock);
    const std::string real = bundle.getLinkedTarget().getFullPathName().toStdString();
    if (auto found = s.searched.find(real); found != s.searched.end()) return found->second;
    // A folder without the manifest every bundle has is none.
    if (!juce::File(real).getChildFile("manifest.ttl").existsAsFile()) return {};
    if (s.scratch.empty()) {
        const std::string folder = platform::userTempFolder() + "/tessel-lv2-" + std::to_string(getpid());
        if (platform::makeNewPrivateFolder(folder) != 0) return {};
        s.scratch = folder;
    }
    // One folder per bundle, holding its link under the bundle's own name.
    const juce::File holder(s.scratch + "/" + std::to_string(s.links++));
    if (!holder.createDirectory()) return {};
    if (!juce::File(real).createSymbolicLink(holder.getChildFile(bundle.getFileName()), true)) return {};
    format.searchPathsForPlugins(juce::FileSearchPath(holder.getFullPathName()), false, false);
    return s.searched[real] = lv2BundlePlugins(real);
}

} // namespace

juce::AudioPluginFormatManager &pluginFormatManager() {
    static const std::unique_ptr<juce::AudioPluginFormatManager> manager = [] {
        auto m = std::make_unique<juce::AudioPluginFormatManager>();
        m->addDefaultFormats();
        return m;
    }();
    return *manager;
}

const t_presettypes *presetTypesOf(const juce::String &formatName) {
    return formatName == "VST" || formatName == "VST3" ? &kVstPresets : nullptr;
}

void pluginDescriptions(juce::AudioPluginFormat &format, const juce::String &nativePath,
                        juce::OwnedArray<juce::PluginDescription> &out) {
    if (format.getName() != kLv2FormatName) {
        format.findAllTypesForFile(out, nativePath);
        return;
    }
    // The toolkit finds LV2 plug-ins by URI among the bundles it has
    // searched; the file's plug-ins are those the bundle itself describes.
    for (const std::string &uri : searchBundle(format, juce::File(nativePath)))
        format.findAllTypesForFile(out, juce::String(uri));
}

} // namespace tessel::media
