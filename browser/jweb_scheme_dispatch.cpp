// A web page's custom scheme request turned into patcher terms. The rest of
// the address splits into segments at every "/" that no backslash escapes;
// each segment, decoded, is a number when it reads as one and a symbol
// otherwise. "tesselmessage" requests come out of the web view's outlet;
// "tessel" requests are a message to the global `tessel` object, from the
// first non-empty segment on, and only with a selector a page may send.
//
// The reference window's search request reloads the page with the results
// file's address (relative to the page) and the query appended.
#include "browser/jweb_scheme_dispatch.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/web/page_trust.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::browser {

std::vector<std::string> segments(const std::string &rest) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == '/') {
            out.back() += '/';
            ++i;
        } else if (rest[i] == '/') {
            out.emplace_back();
        } else {
            out.back() += rest[i];
        }
    }
    return out;
}

namespace {

void segmentAtom(const std::string &raw, t_atom *a) {
    std::string text = juce::URL::removeEscapeChars(juce::String::fromUTF8(raw.c_str())).toStdString();
    if (!text.empty()) {
        char *end = nullptr;
        long long n = std::strtoll(text.c_str(), &end, 10);
        if (end && *end == 0) {
            atom_setlong(a, t_atom_long(n));
            return;
        }
        double d = std::strtod(text.c_str(), &end);
        if (end && *end == 0) {
            atom_setfloat(a, d);
            return;
        }
    }
    atom_setsym(a, gensym(text.c_str()));
}

} // namespace

std::vector<t_atom> schemeAtoms(const char *rest) {
    std::vector<t_atom> atoms;
    for (const std::string &s : segments(rest ? rest : "")) {
        t_atom a;
        segmentAtom(s, &a);
        atoms.push_back(a);
    }
    return atoms;
}

} // namespace tessel::browser

using tessel::browser::schemeAtoms;

void jweb_schemeurl_dispatch(void *outlet, const char *scheme, const char *rest) {
    std::vector<t_atom> atoms = schemeAtoms(rest);
    if (scheme && std::string(scheme) == "tesselmessage") {
        if (outlet)
            outlet_anything(static_cast<t_outlet *>(outlet), gensym("tesselmessage"), int16_t(atoms.size()), atoms.data());
        return;
    }
    size_t first = 0;
    while (first < atoms.size() && atom_gettype(&atoms[first]) == ATOMTYPE_SYM && !*atom_getsym(&atoms[first])->s_name)
        ++first;
    if (first >= atoms.size() || atom_gettype(&atoms[first]) != ATOMTYPE_SYM) return;
    t_symbol *selector = atom_getsym(&atoms[first]);
    if (!tessel::media::web::tesselSchemeSelectorAllowed(selector)) {
        error("web view: a page may not send \"%s\" to tessel", selector->s_name);
        return;
    }
    t_object *tessel = reinterpret_cast<t_object *>(gensym("tessel")->s_thing);
    if (!tessel) return;
    typedmess(tessel, selector, int16_t(atoms.size() - first - 1), atoms.data() + first + 1);
}

void jweb_searchredirect(t_object *web, const char *address, const char *request) {
    std::string current = address ? address : "";
    if (size_t cut = current.find("?search_results"); cut != std::string::npos) current.resize(cut);
    juce::URL page(juce::String::fromUTF8(current.c_str()));
    juce::File file = page.isLocalFile() ? page.getLocalFile() : juce::File();
    if (current.rfind("file://", 0) != 0 || !file.existsAsFile()) {
        error("could not rewrite URL for search");
        return;
    }
    juce::File results = juce::File::createTempFile(".json");
    results.replaceWithText("{ \"sqlresult\" : [  ] }");
    std::error_code ec;
    std::string relative =
        std::filesystem::relative(results.getFullPathName().toStdString(),
                                  file.getParentDirectory().getFullPathName().toStdString(), ec)
            .string();
    std::vector<std::string> parts = tessel::browser::segments(request ? request : "");
    std::string query = parts.empty() ? std::string() : parts.back();
    std::string target = current + "?search_results=" + relative + "&query=" + query;
    t_atom a;
    atom_setsym(&a, gensym(target.c_str()));
    typedmess(web, gensym("read"), 1, &a);
}
