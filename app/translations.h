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

// The translation of a printf format, when it reads the same arguments as
// the English one; else the English format (a faulty table must never make
// the formatting read arguments that were never passed).
const char *translatedFormat(const char *format);

// The language code of a display name: the text after the first "(" (or
// all of it), first two characters.
std::string translationCode(const std::string &displayName);
// A translation folder found at start-up.
struct Translation {
    struct Override {
        t_pathid folder;
        t_symbol *name;
        bool done;
    };
    t_symbol *name = nullptr; // the folder's name, a language code
    t_pathid folder = 0;
    std::vector<Override> overrides; // folders put on the search path for it
    int32_t version = 0;             // from its "versioninfo.json"
    t_pathid docsfolder = 0;         // its "docs" folder once on the search path
    t_pathid replaceddocs = 0;       // the application's "docs" folder it replaced
};
// The translations found at start-up, in folder order; the active one, or
// null.
std::vector<Translation> &translations();
Translation *activeTranslation();

// Start-up: lists the translation folders and activates the one the
// settings choose (the dictionary is kept); a second call does nothing.
void translationInitFrom(t_pathid translationsFolder, t_dictionary *settings);
// The same from a folder and a settings file by path (tests).
void translationInit(const std::string &translationsFolder, const std::string &settingsFile);
bool translationInitialised();
// Chooses the translation for the next start and writes the choice into
// the settings file (replaced whole; none when empty); 0, or -1 after
// posting "%s: no such translation" or when the file cannot be written.
int translationChoose(const std::string &name, const std::string &settingsFile);
// The display name of a language code: the language's own name, a blank
// and the code in parentheses; the code alone for a language not known.
std::string translationDisplayName(const std::string &code);
// Set from the translation set-up until the preference file was read:
// the "translation" preference ignores what is set meanwhile.
extern bool startupGuard;
// The "translation" preference of tessel, with the languages to choose.
void translationDefinePreference();
// The active translation's folders leave the search path's records (tests).
void translationForgetFolders();
// The active translation's "extras" folder once applied, else 0.
t_pathid translationExtrasFolder();
// The handler of tessel's "settranslation".
void *translationSetMessage(void *, t_symbol *name);
// The chosen translation's display name.
const std::string &translationCurrentName();

} // namespace tessel::app

// The translation file forms, read into the table: CSV lines (the first
// field the key, the last the value, a line of one field mapping it to the
// empty text) and double-quoted strings in pairs. A loader picks the CSV
// form for a file whose name holds ".csv".
void translation_parse_csv(const char *text);
void translation_parse_text(const char *text);
