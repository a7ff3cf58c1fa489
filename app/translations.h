// The translation table behind symbol_tr: filled by the translation set-up
// at start-up (and by tests), active for the whole run once set.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::app {

void translationStore(t_symbol *english, t_symbol *translated);
void translationSetActive(bool on);
bool translationActive();
// Empties the table, deactivates it and allows another set-up (tests).
void translationClear();

// The (English, translation) pairs of a translation text file: CSV lines
// (first field the key, last the value) or double-quoted strings in pairs.
std::vector<std::pair<std::string, std::string>> translationPairs(const std::string &text, bool csv);
// The language code of a display name: the text after the first "(" (or
// all of it), first two characters.
std::string translationCode(const std::string &displayName);
// Start-up: activates the saved translation from the translations folder
// (tests give their own folders); a second call does nothing.
void translationInit(const std::string &translationsFolder, const std::string &settingsFile);
// Chooses the translation for the next start and writes the choice into
// the settings file (replaced whole); 0, or -1 after posting
// "%s: no such translation" or when the file cannot be written.
int translationChoose(const std::string &name, const std::string &translationsFolder, const std::string &settingsFile);
// The handler of tessel's "settranslation".
void *translationSetMessage(void *, t_symbol *name);
// The chosen translation's display name.
const std::string &translationCurrentName();

} // namespace tessel::app
