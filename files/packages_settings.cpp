// Per-package settings that survive a restart ("tesselpackages.json" in the
// preferences folder: whether a package is enabled, and which packages the
// installer put in place), and enabling or disabling a package for the run.
// The file is read afresh for every query and replaced whole on each change.
#include <cstring>

#include "files/application_services.h"
#include "files/package_install_internal.h"
#include "files/packages_internal.h"
#include "files/project_openers.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::files {

namespace {

constexpr const char *kSettingsFile = "tesselpackages.json";

t_dictionary *entryOf(t_dictionary *settings, const char *name) {
    t_object *o = nullptr;
    if (!settings || !name || !dictionary_entryisdictionary(settings, gensym(name))) return nullptr;
    return dictionary_getdictionary(settings, gensym(name), &o) == 0 ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

t_atom_long settingOf(const char *name, const char *key, t_atom_long def) {
    t_dictionary *settings = readPackageSettings();
    t_atom_long value = def;
    if (t_dictionary *entry = entryOf(settings, name)) dictionary_getdeflong(entry, gensym(key), &value, def);
    if (settings) object_free(settings);
    return value;
}

// The package's standard folders, "support" among them, leave the search
// path with everything below them; PATH keeps its folders until the next
// start.
void takeOffSearchPath(t_pathid vol) {
    t_pathid sub = 0;
    for (const char *name : packageSubfolders())
        if (path_getsubfolder(vol, name, &sub) == 0) searchpath_remove(nullptr, sub, 1);
    if (path_getsubfolder(vol, "support", &sub) == 0) searchpath_remove(nullptr, sub, 1);
}

} // namespace

t_dictionary *readPackageSettings() {
    t_dictionary *d = nullptr;
    if (readPreferenceDictionary(kSettingsFile, &d) != 0 || !d) return nullptr;
    return d;
}

void writePackageSettings(t_dictionary *settings) {
    if (settings) writePreferenceDictionary(settings, kSettingsFile);
}

void setSettingsDomain(const char *name, t_atom_long domain) {
    t_dictionary *settings = readPackageSettings();
    if (!settings) settings = dictionary_new();
    if (!settings) return;
    t_dictionary *entry = entryOf(settings, name);
    if (!entry) {
        entry = dictionary_new();
        if (entry) dictionary_appenddictionary(settings, gensym(name), reinterpret_cast<t_object *>(entry));
    }
    if (entry) {
        dictionary_appendlong(entry, gensym("domain"), domain);
        writePackageSettings(settings);
    }
    object_free(settings);
}

} // namespace tessel::files

using namespace tessel::files;

t_atom_long packages_isenabled(const char *name) { return settingOf(name, "enable", 1) ? 1 : 0; }

t_atom_long packages_getsettingsdomain(const char *name) { return settingOf(name, "domain", 0); }

void packages_setenabled(const char *name, t_atom_long state) {
    if (!name || !*name) return;
    t_pathid folder = packages_getpackagepath(name);
    const t_atom_long enable = state == 1 ? 1 : 0;

    t_dictionary *settings = readPackageSettings();
    if (!settings) settings = dictionary_new();
    if (settings) {
        if (state == -1) {
            dictionary_deleteentry(settings, gensym(name));
        } else {
            t_dictionary *entry = entryOf(settings, name);
            if (!entry && (entry = dictionary_new()))
                dictionary_appenddictionary(settings, gensym(name), reinterpret_cast<t_object *>(entry));
            if (entry) dictionary_appendlong(entry, gensym("enable"), enable);
        }
        writePackageSettings(settings);
        object_free(settings);
    }

    if (t_dictionary *packages = packages_getdictionary()) {
        t_dictionary *record = packageRecord(name);
        if (!record && (record = dictionary_new()))
            dictionary_appenddictionary(packages, gensym(name), reinterpret_cast<t_object *>(record));
        if (record) dictionary_appendlong(record, gensym("enable"), enable);
    }

    if (state == 1) {
        packages_scan();
        packagesRefreshExtras();
        if (installingAtStartup()) return;
        // Enabling runs the package's start-up patchers now, as a start
        // would have.
        t_pathid vol = packages_getpackagepath(name), sub = 0;
        for (const char *startup : {"init", "extensions"})
            if (vol && path_getsubfolder(vol, startup, &sub) == 0) walkStartupFolder(sub);
    } else if (folder) {
        takeOffSearchPath(folder);
    }
    // The package's lessons came or went with it.
    if (holdsLessons(folder ? folder : packages_getpackagepath(name)))
        if (auto tell = projectOpeners().lessonStatusChanged) tell();
}
