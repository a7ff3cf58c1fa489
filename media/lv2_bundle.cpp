// Reads one LV2 bundle into a world of its own and lists its plug-ins.
#include "media/lv2_bundle.h"

#include <lilv/lilv.h>

namespace tessel::media {

std::vector<std::string> lv2BundlePlugins(const std::string &bundleFolder) {
    std::vector<std::string> uris;
    LilvWorld *world = lilv_world_new();
    if (!world) return uris;
    // A bundle's URI is its folder's, ending in a separator.
    std::string folder = bundleFolder;
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    if (LilvNode *bundle = lilv_new_file_uri(world, nullptr, folder.c_str())) {
        lilv_world_load_bundle(world, bundle);
        const LilvPlugins *plugins = lilv_world_get_all_plugins(world);
        LILV_FOREACH (plugins, i, plugins)
            if (const LilvNode *uri = lilv_plugin_get_uri(lilv_plugins_get(plugins, i))) uris.emplace_back(lilv_node_as_uri(uri));
        lilv_node_free(bundle);
    }
    lilv_world_free(world);
    return uris;
}

} // namespace tessel::media
