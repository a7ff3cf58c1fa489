// Family names to installed families. Patchers and plug-ins name the fonts
// of other systems (Arial, Courier, the interface's Lato); the toolkit only
// finds installed ones, so every name is resolved once: through rules of our
// own that map those names to the Liberation families, else fontconfig.
#include <fontconfig/fontconfig.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "graphics/font.h"
#include "kernel/toolkit_text.h"

namespace tessel::graphics {

namespace {

// Names of other systems' families and the installed family each stands
// for. They are given to fontconfig as strong aliases, and answered here
// directly when their family is installed: fontconfig's first start (its
// configuration parsed, its caches read) costs more than the whole rest of
// a first text, and most texts name one of these.
struct Alias {
    const char *name;
    const char *family;
};
constexpr Alias kStrongAliases[] = {
    {"Arial", "Liberation Sans"},         {"Helvetica", "Liberation Sans"},
    {"Geneva", "Liberation Sans"},        {"Lucida Sans", "Liberation Sans"},
    {"Lato", "Liberation Sans"},          {"Lato Regular", "Liberation Sans"},
    {"Lato Heavy", "Liberation Sans"},    {"Lato Italic", "Liberation Sans"},
    {"Lato Heavy Italic", "Liberation Sans"}, {"Courier", "Liberation Mono"},
    {"Courier New", "Liberation Mono"},   {"Monaco", "Liberation Mono"},
    {"Times", "Liberation Serif"},        {"Times New Roman", "Liberation Serif"},
};

// The generic families are weak aliases: fontconfig's own rules decide
// first, so only fontconfig answers them.
std::string aliasRules() {
    std::string rules = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    for (const Alias &a : kStrongAliases)
        rules += std::string("  <alias binding=\"strong\"><family>") + a.name + "</family><prefer><family>" + a.family +
                 "</family></prefer></alias>\n";
    rules += "  <alias><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>\n"
             "  <alias><family>monospace</family><prefer><family>Liberation Mono</family></prefer></alias>\n"
             "  <alias><family>serif</family><prefer><family>Liberation Serif</family></prefer></alias>\n"
             "</fontconfig>\n";
    return rules;
}

// Family names compared as fontconfig compares them: letter case and blanks
// do not count.
std::string familyKey(const juce::String &name) {
    std::string key;
    for (const char *p = name.toRawUTF8(); *p; ++p)
        if (*p != ' ') key += char(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
    return key;
}

const char *strongAliasOf(const juce::String &requested) {
    const std::string key = familyKey(requested);
    for (const Alias &a : kStrongAliases)
        if (familyKey(a.name) == key) return a.family;
    return nullptr;
}

double scale = 1.0;

std::mutex mapMutex;

FcConfig *config() {
    static FcConfig *c = [] {
        FcConfig *made = FcInitLoadConfigAndFonts(); // kept for the whole run
        if (made)
            FcConfigParseAndLoadFromMemory(made, reinterpret_cast<const FcChar8 *>(aliasRules().c_str()), FcFalse);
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
    juce::String family = requested;
    if (!installed.contains(family)) {
        const char *alias = strongAliasOf(requested);
        family = alias && installed.contains(alias) ? juce::String(alias) : matchFamily(requested);
    }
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
