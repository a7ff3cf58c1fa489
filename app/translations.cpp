// Interface translations: the table from English interface texts to the
// active translation's texts, and the lookups every part of the interface
// asks for its texts. The table is filled at start-up and only read after,
// so lookups from any thread need no lock.
#include <juce_core/juce_core.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "app/startup_state.h"
#include "app/translations.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {
std::unordered_map<t_symbol *, t_symbol *> &table() {
    static auto *t = new std::unordered_map<t_symbol *, t_symbol *>; // kept for the run
    return *t;
}
bool active = false;
} // namespace

void translationStore(t_symbol *english, t_symbol *translated) {
    if (english && translated) table()[english] = translated;
}

void translationSetActive(bool on) { active = on; }
bool translationActive() { return active; }

void translationReset();

void translationClear() {
    table().clear();
    active = false;
    translationReset();
}

} // namespace tessel::app

t_symbol *symbol_tr(t_symbol *s) {
    if (!s) return nullptr;
    auto &t = tessel::app::table();
    auto it = t.find(s);
    return it == t.end() ? s : it->second;
}

const char *str_tr(const char *s) {
    if (!s || !tessel::app::active) return s;
    return symbol_tr(gensym(s))->s_name;
}

t_symbol *gensym_tr(const char *s) {
    if (!s) return nullptr;
    t_symbol *sym = gensym(s);
    return tessel::app::active ? symbol_tr(sym) : sym;
}

long sprintf_tr(char *buffer, const char *format, ...) {
    if (!buffer || !format) return 0;
    const char *f = str_tr(format);
    va_list ap;
    va_start(ap, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::vsprintf(buffer, f, ap);
#pragma GCC diagnostic pop
    va_end(ap);
    return n;
}

const char *mayquote(const char *s) {
    static char quoted[512];
    if (!s) return s;
    size_t n = std::strlen(s);
    if ((n >= 2 && s[0] == '"' && s[n - 1] == '"') || !std::strchr(s, ' ') || n > 509) return s;
    std::snprintf(quoted, sizeof quoted, "\"%s\"", s);
    return quoted;
}

namespace tessel::app {

namespace {

std::string currentName = "English (en)";
bool initialised = false;

// One quoted string from `at` (just past its opening quote); a backslash
// keeps the next quote or backslash, a doubled quote stands for one.
std::string quoted(const std::string &text, size_t &at, bool doubling) {
    std::string out;
    while (at < text.size()) {
        char c = text[at++];
        if (c == '\\' && at < text.size() && (text[at] == '"' || text[at] == '\\')) {
            out += text[at++];
        } else if (c == '"') {
            if (doubling && at < text.size() && text[at] == '"') {
                out += '"';
                ++at;
            } else {
                break;
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> csvFields(const std::string &line) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
        std::string field;
        if (at < line.size() && line[at] == '"') {
            ++at;
            field = quoted(line, at, true);
            while (at < line.size() && line[at] != ',') ++at;
        } else {
            size_t comma = line.find(',', at);
            field = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            at = comma == std::string::npos ? line.size() : comma;
        }
        fields.push_back(field);
        if (at >= line.size()) break;
        ++at; // the comma
    }
    return fields;
}

std::string readWhole(const juce::File &f) { return f.loadFileAsString().toStdString(); }

} // namespace

std::vector<std::pair<std::string, std::string>> translationPairs(const std::string &text, bool csv) {
    std::vector<std::pair<std::string, std::string>> out;
    if (csv) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? text.size() : end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            auto fields = csvFields(line);
            if (fields.size() >= 2 && !fields.front().empty()) out.emplace_back(fields.front(), fields.back());
        }
        return out;
    }
    std::vector<std::string> strings;
    for (size_t at = 0; at < text.size();)
        if (text[at++] == '"') strings.push_back(quoted(text, at, false));
    for (size_t i = 0; i + 1 < strings.size(); i += 2) out.emplace_back(strings[i], strings[i + 1]);
    return out;
}

std::string translationCode(const std::string &displayName) {
    size_t open = displayName.find('(');
    std::string code = open == std::string::npos ? displayName : displayName.substr(open + 1);
    return code.substr(0, 2);
}

void translationInit(const std::string &translationsFolder, const std::string &settingsFile) {
    if (initialised) return;
    initialised = true;
    currentName = "English (en)";
    juce::File settings(juce::String::fromUTF8(settingsFile.c_str()));
    auto parsed = juce::JSON::parse(settings.loadFileAsString());
    juce::String chosen = parsed.getProperty("current_translation", juce::var()).toString();
    if (chosen.isEmpty() || translationCode(chosen.toStdString()) == "en") return;
    juce::File root(juce::String::fromUTF8(translationsFolder.c_str()));
    if (translationsFolder.empty() || !root.isDirectory()) return;
    std::string code = translationCode(chosen.toStdString());
    juce::File folder;
    for (const auto &entry : root.findChildFiles(juce::File::findDirectories, false))
        if (translationCode(entry.getFileName().toStdString()) == code) {
            folder = entry;
            break;
        }
    if (folder == juce::File()) return;
    auto files = folder.findChildFiles(juce::File::findFiles, false);
    files.sort();
    for (const auto &f : files) {
        std::string name = f.getFileName().toStdString();
        bool csv = name.find(".csv") != std::string::npos;
        if (!csv && !f.hasFileExtension(".txt")) continue;
        for (auto &[english, translated] : translationPairs(readWhole(f), csv))
            translationStore(gensym(english.c_str()), gensym(translated.c_str()));
    }
    currentName = chosen.toStdString();
    active = true;
}

const std::string &translationCurrentName() { return currentName; }

void translationReset() {
    initialised = false;
    currentName = "English (en)";
}

} // namespace tessel::app

void translation_init(void) {
    std::string settings;
    t_pathid prefs = 0;
    char folder[MAX_PATH_CHARS] = "";
    if (preferences_path(nullptr, 0, &prefs) == 0 && prefs && path_toabsolutesystempath(prefs, "", folder) == 0) {
        settings = std::string(folder) + "/translation2.tesselpref";
        if (!juce::File(juce::String::fromUTF8(settings.c_str())).existsAsFile())
            settings = std::string(folder) + "/translation.tesselpref";
    }
    const std::string &support = tessel::app::supportFolder();
    std::string supportSettings = support + "/translation.tesselpref";
    if ((settings.empty() || !juce::File(juce::String::fromUTF8(settings.c_str())).existsAsFile()) &&
        juce::File(juce::String::fromUTF8(supportSettings.c_str())).existsAsFile())
        settings = supportSettings;
    tessel::app::translationInit(support.empty() ? "" : support + "/translations", settings);
}

namespace tessel::app {

namespace {
std::string translationsRoot() {
    const std::string &support = supportFolder();
    return support.empty() ? "" : support + "/translations";
}
} // namespace

int translationChoose(const std::string &name, const std::string &translationsFolder, const std::string &settingsFile) {
    std::string chosen = name;
    if (name.empty() || translationCode(name) == "en") {
        chosen = "English (en)";
    } else {
        juce::File root(juce::String::fromUTF8(translationsFolder.c_str()));
        bool found = false;
        for (const auto &entry : root.findChildFiles(juce::File::findDirectories, false))
            found = found || translationCode(entry.getFileName().toStdString()) == translationCode(name);
        if (!found) {
            object_error(nullptr, "%s: no such translation", name.c_str());
            return -1;
        }
    }
    currentName = chosen; // used from the next start; the table stays
    if (settingsFile.empty()) return 0;
    auto *object = new juce::DynamicObject;
    object->setProperty("current_translation", juce::String::fromUTF8(chosen.c_str()));
    juce::File file(juce::String::fromUTF8(settingsFile.c_str()));
    juce::File temp = file.getSiblingFile(file.getFileName() + ".writing");
    if (!temp.replaceWithText(juce::JSON::toString(juce::var(object))) || !temp.moveFileTo(file)) return -1;
    return 0;
}

void *translationSetMessage(void *, t_symbol *name) {
    std::string settings;
    t_pathid prefs = 0;
    char folder[MAX_PATH_CHARS] = "";
    if (preferences_path(nullptr, 1, &prefs) == 0 && prefs && path_toabsolutesystempath(prefs, "", folder) == 0)
        settings = std::string(folder) + "/translation2.tesselpref";
    translationChoose(name ? name->s_name : "", translationsRoot(), settings);
    return nullptr;
}

} // namespace tessel::app
