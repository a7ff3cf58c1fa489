// What the file layer asks of the application above it: the facts start-up
// records (the executable, the support folder, safe mode, standalone mode),
// the preferences folder and the files kept there, a question to the user,
// the walk of a start-up folder, the menus listing the packages' extras and
// the translation of texts. The application installs these before its first
// start-up step; other threads only read them.
//
// With nothing installed (or a function left null) the file layer works on
// its own: no executable path is recorded (the process's own is used), there
// is no support folder, safe mode and standalone mode are off, there is no
// preferences folder (so nothing is read from or saved there), a question is
// answered with no, start-up folders are not walked, no menu is refreshed,
// texts stay as they are and the temporary folders carry no run tag.
#pragma once

#include <string>

#include "tessel/kernel/types.h"

namespace tessel::files {

struct ApplicationServices {
    const std::string &(*executablePath)() = nullptr;
    const std::string &(*supportFolder)() = nullptr;
    bool (*safeMode)() = nullptr;
    bool (*standalone)() = nullptr;
    // preferences_path, preferences_subpath, preferences_readdictionary and
    // preferences_writedictionary.
    t_max_err (*preferencesPath)(const char *name, int16_t create, t_pathid *folder) = nullptr;
    t_max_err (*preferencesSubpath)(const char *name, t_pathid folder, int16_t create, t_pathid *subfolder) = nullptr;
    t_max_err (*readPreferenceDictionary)(const char *filename, t_dictionary **d) = nullptr;
    t_max_err (*writePreferenceDictionary)(t_dictionary *d, const char *filename) = nullptr;
    // A text preference file: opened, one message to `tessel` added per
    // call (textpreferences_add's format), written and freed by close.
    t_binbuf *(*openTextPreferences)() = nullptr;
    void (*addTextPreference)(t_binbuf *b, const char *fmt, ...) = nullptr;
    t_max_err (*closeTextPreferences)(t_binbuf *b, const char *filename, t_pathid folder) = nullptr;
    // advise_dialog: the number of the button chosen (1 to 3).
    int16_t (*askUser)(const char *message, const char *explanation, const char *button1, const char *button2,
                       const char *button3, int16_t button1enabled) = nullptr;
    // Loads the files of a start-up folder as start-up does.
    void (*walkStartupFolder)(t_pathid folder) = nullptr;
    void (*refreshExtrasMenu)() = nullptr;
    // The text in the active translation.
    const char *(*translate)(const char *text) = nullptr;
    // A printf format in the active translation, when it reads the same
    // arguments as the English one.
    const char *(*translateFormat)(const char *format) = nullptr;
    // What the run adds to the names of the temporary folders named after
    // the program: empty while it has them to itself; another instance's
    // are then neither emptied nor removed.
    const std::string &(*runFolderTag)() = nullptr;
};

// Installs the functions (copied); null uninstalls them.
void installApplicationServices(const ApplicationServices *functions);
// What is installed; every function pointer may be null.
const ApplicationServices &applicationServices();

// The installed functions with their stand-ins.
const std::string &applicationExecutablePath();
const std::string &applicationSupportFolder();
bool applicationSafeMode();
bool applicationStandalone();
t_max_err applicationPreferencesPath(const char *name, int16_t create, t_pathid *folder);
t_max_err applicationPreferencesSubpath(const char *name, t_pathid folder, int16_t create, t_pathid *subfolder);
t_max_err readPreferenceDictionary(const char *filename, t_dictionary **d);
t_max_err writePreferenceDictionary(t_dictionary *d, const char *filename);
int16_t askUser(const char *message, const char *explanation, const char *button1, const char *button2,
                const char *button3, int16_t button1enabled);
void walkStartupFolder(t_pathid folder);
void refreshExtrasMenu();
const char *translatedText(const char *text);
const char *translatedFormat(const char *format);
const std::string &applicationRunFolderTag();

} // namespace tessel::files
