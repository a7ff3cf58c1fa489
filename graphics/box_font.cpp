// The list of installed font families and the interface font's name.
#include <string>
#include <vector>

#include "graphics/font.h"
#include "tessel/app/preferences.h"
#include "tessel/graphics/boxfont.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/string_utils.h"

t_max_err jfont_getfontlist(long *count, t_symbol ***list) {
    juce::StringArray names;
    juce::Array<juce::Font> fonts;
    juce::Font::findFonts(fonts);
    for (const juce::Font &f : fonts) names.addIfNotAlreadyThere(f.getTypefaceName(), false);
    if (count) *count = 0;
    if (list) *list = nullptr;
    if (names.isEmpty() || !list) return 0;
    auto *block = reinterpret_cast<t_symbol **>(sysmem_newptr(uint64_t(names.size()) * sizeof(t_symbol *)));
    // Without the block there is nowhere to write the names: none are given.
    if (!block) return -1;
    for (int i = 0; i < names.size(); ++i) block[i] = gensym(names[i].toRawUTF8());
    *list = block;
    if (count) *count = names.size();
    return 0;
}

t_symbol *systemfontsym(void) { return preferences_uifontname(); }

const char *systemfontname(void) {
    t_symbol *s = preferences_uifontname();
    return quotestring(s ? s->s_name : "");
}
