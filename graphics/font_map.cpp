// Family names to installed families. Patchers and plug-ins name the fonts
// of other systems (Arial, Courier, the interface's Lato); the toolkit only
// finds installed ones, so every name is resolved once through fontconfig,
// with rules of our own that map those names to the Liberation families.
#include <fontconfig/fontconfig.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "graphics/font.h"
#include "kernel/toolkit_text.h"

namespace tessel::graphics {

namespace {

const char *const kAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="strong"><family>Arial</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>Helvetica</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>Geneva</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>Lucida Sans</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>Lato</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>Lato Regular</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>Lato Heavy</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>Lato Italic</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>Lato Heavy Italic</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>Courier</family><prefer><family>Liberation Mono</family></prefer></alias>
  <alias binding="strong"><family>Courier New</family><prefer><family>Liberation Mono</family></prefer></alias>
  <alias binding="strong"><family>Monaco</family><prefer><family>Liberation Mono</family></prefer></alias>
  <alias binding="strong"><family>Times</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="strong"><family>Times New Roman</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>Liberation Mono</family></prefer></alias>
  <alias><family>serif</family><prefer><family>Liberation Serif</family></prefer></alias>
</fontconfig>
)";

double scale = 1.0;

std::mutex mapMutex;

FcConfig *config() {
    static FcConfig *c = [] {
        FcConfig *made = FcInitLoadConfigAndFonts(); // kept for the whole run
        if (made) FcConfigParseAndLoadFromMemory(made, reinterpret_cast<const FcChar8 *>(kAliases), FcFalse);
        return made;
    }();
    return c;
}

juce::String matchFamily(const juce::String &requested) {
    FcConfig *c = config();
    if (!c) return {};
    FcPattern *pattern = FcPatternCreate();
    if (!pattern) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(requested.toRawUTF8()));
    FcConfigSubstitute(c, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(c, pattern, &result);
    juce::String family;
    FcChar8 *name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
        family = tessel::kernel::toolkitText(reinterpret_cast<const char *>(name));
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

} // namespace

double fontScale() { return scale; }

void setFontScale(double s) { scale = s; }

juce::String installedFamily(const juce::String &requested) {
    // The toolkit's own placeholders ("<Sans-Serif>" and its kin) it resolves itself.
    if (requested.isEmpty() || requested.startsWithChar('<')) return requested;
    std::lock_guard<std::mutex> g(mapMutex);
    static std::unordered_map<std::string, juce::String> known;
    std::string key = requested.toStdString();
    auto it = known.find(key);
    if (it != known.end()) return it->second;
    static const juce::StringArray installed = juce::Font::findAllTypefaceNames();
    juce::String family = installed.contains(requested) ? requested : matchFamily(requested);
    if (!installed.contains(family)) family = juce::Font::getDefaultSansSerifFontName();
    known.emplace(key, family);
    return family;
}

bool familyIsMonospaced(const juce::String &requested) {
    juce::String family = installedFamily(requested);
    if (family.startsWithChar('<')) family = juce::Font(family, 12.0f, 0).getTypefacePtr()->getName();
    std::lock_guard<std::mutex> g(mapMutex);
    FcConfig *c = config();
    FcPattern *pattern = c ? FcPatternCreate() : nullptr;
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toRawUTF8()));
    FcConfigSubstitute(c, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(c, pattern, &result);
    int spacing = FC_PROPORTIONAL;
    bool mono = match && FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch &&
                (spacing == FC_MONO || spacing == FC_CHARCELL);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return mono;
}

juce::Font toolkitFont(const char *family, float height, int styleFlags) {
    juce::String name = family && *family ? installedFamily(tessel::kernel::toolkitText(family))
                                          : juce::Font::getDefaultSansSerifFontName();
    return juce::Font(name, height, styleFlags);
}

} // namespace tessel::graphics

double jgraphics_getfontscale(void) { return tessel::graphics::fontScale(); }
