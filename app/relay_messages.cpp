// Messages `tessel` passes on to other objects and programs. The opener of
// the desktop gets only web and mail addresses and existing documents: any
// other text could name a program, and opening is not running.
//
// "launchbrowser" hands only web and mail addresses and existing documents
// that are no programs by mode or kind (links resolved) to xdg-open, as one
// argument of an argument vector, through platform/document_opener.h.
#include "app/relay_messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>


#include "kernel/char_class.h"
#include "object/liveness.h"
#include "platform/debug_output.h"
#include "platform/document_opener.h"
#include "platform/file_system.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/through.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

using kernel::startsWithIgnoringCase;

t_object *serverObject = nullptr;

constexpr size_t kRelayNameBuffer = 2048;

t_object *liveBinding(t_symbol *name) {
    auto *o = name ? static_cast<t_object *>(name->s_thing) : nullptr;
    return o && object::isLiveObject(o) ? o : nullptr;
}

bool hasControlCharacters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Kinds of file that the desktop's opener hands to a program runner
// (launcher files, Java archives, programs for an emulation layer), so
// they run even though nobody may execute them.
bool namesProgram(std::string_view path) {
    for (std::string_view suffix : {".desktop", ".jar", ".jnlp", ".exe", ".msi", ".bat", ".cmd", ".com", ".scr",
                                    ".pif", ".appimage"})
        if (path.size() > suffix.size() && tessel::kernel::endsWithIgnoringCase(path, suffix))
            return true;
    return false;
}

// A regular file that nobody may execute and that is no program by its
// kind, under the name given and under the name a link leads to.
bool isDocument(const std::string &path) {
    platform::FileStatus st;
    if (path.empty() || path[0] != '/' || platform::fileStatus(path.c_str(), &st) != 0) return false;
    if (!st.regular || st.executable) return false;
    const std::string real = platform::resolvedPath(path.c_str());
    return !real.empty() && !namesProgram(real) && !namesProgram(path);
}

// Read as the mail program reads it: with its escapes decoded.
bool asksForAttachment(std::string_view mailto) {
    size_t query = mailto.find('?');
    if (query == std::string_view::npos) return false;
    std::string decoded;
    for (size_t i = query; i < mailto.size(); ++i) {
        if (mailto[i] == '%' && i + 2 < mailto.size() && tessel::kernel::isHexDigit(mailto[i + 1]) &&
            tessel::kernel::isHexDigit(mailto[i + 2])) {
            decoded += char(std::stoi(std::string(mailto.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += mailto[i];
        }
    }
    std::string_view q = decoded;
    for (size_t at = 0; at < q.size(); ++at)
        if ((q[at] == '?' || q[at] == '&') && startsWithIgnoringCase(q.substr(at + 1), "attach")) return true;
    return false;
}

void *deferredLaunch(t_tessel *x, t_symbol *s, int16_t argc, t_atom *argv) {
    return tessel_launchbrowser(x, s, argc, argv);
}
void *deferredHtmlref(t_tessel *x, t_symbol *s, int16_t argc, t_atom *argv) {
    return tessel_htmlref(x, s, argc, argv);
}

} // namespace

std::string launchTarget(const char *text) {
    std::string_view t = text ? text : "";
    if (t.empty() || hasControlCharacters(t)) return {};
    for (std::string_view scheme : {"http://", "https://"})
        if (startsWithIgnoringCase(t, scheme) && t.size() > scheme.size()) return std::string(t);
    // A mail address, but no request that the mail program attach files
    // to the new message: that would let a patcher have any file sent on.
    if (startsWithIgnoringCase(t, "mailto:") && t.size() > 7)
        return asksForAttachment(t) ? std::string() : std::string(t);
    if (startsWithIgnoringCase(t, "file://")) {
        std::string path(t.substr(7));
        return isDocument(path) ? std::string(t) : std::string();
    }
    std::string path(t);
    return isDocument(path) ? path : std::string();
}

void *tessel_sendtonamed(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 2 || atom_gettype(argv) != ATOMTYPE_SYM) return nullptr;
    t_object *target = liveBinding(atom_getsym(argv));
    if (!target) return nullptr;
    object_method_typed(target, atom_getsym(argv + 1), argc - 2, argv + 2, nullptr);
    return nullptr;
}

void *tessel_midi(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || atom_gettype(argv) != ATOMTYPE_SYM) return nullptr;
    if (t_object *midi = liveBinding(gensym("#SM")))
        object_method_typed(midi, atom_getsym(argv), argc - 1, argv + 1, nullptr);
    return nullptr;
}

void *tessel_dspstatus(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    t_symbol *dsp = gensym("dsp");
    t_object *made = nullptr;
    // Making any signal object loads the audio engine's classes, which
    // bind "dsp".
    if (!dsp->s_thing) {
        made = static_cast<t_object *>(newinstance(gensym("cycle~"), 0, nullptr));
        if (!dsp->s_thing) {
            if (made) object_free(made);
            return nullptr;
        }
    }
    if (t_object *engine = liveBinding(dsp)) object_method_typed(engine, gensym("status"), 0, nullptr, nullptr);
    else object_warn(nullptr, "method %s called on invalid object", "status");
    if (made) object_free(made);
    return nullptr;
}

void *tessel_handleremotesend(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 2) return nullptr;
    t_symbol *relayName = gensym("");
    if (atom_gettype(argv) == ATOMTYPE_SYM) relayName = atom_getsym(argv);
    else if (atom_gettype(argv) == ATOMTYPE_OBJ && object_classname(atom_getobj(argv)) == gensym("string"))
        relayName = gensym(string_getptr(static_cast<t_string *>(atom_getobj(argv))));
    t_object *relay = liveBinding(relayName);
    if (!relay || object_classname(relay) != gensym("through")) return nullptr;
    // The relay serves its peers on other schedulers itself: each gets a
    // copy on its own thread.
    through_send(reinterpret_cast<t_through *>(relay), nullptr, nullptr, 0, atom_getsym(argv + 1), argc - 2,
                 argv + 2, nullptr, nullptr);
    return nullptr;
}

void *tessel_starttesselserver(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    platform::debugOutput("tessel_starttesselserver\n");
    if (serverObject && object::isLiveObject(serverObject)) return nullptr;
    serverObject = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("tesselserver"), 0, nullptr));
    if (!serverObject) return nullptr;
    // "start" is called directly, with the first atom when there is one.
    object_method(serverObject, gensym("start"), reinterpret_cast<void *>(t_atom_long(argc > 0 ? 1 : 0)), argv);
    return nullptr;
}

void *tessel_stoptesselserver(t_tessel *) {
    if (serverObject && object::isLiveObject(serverObject)) object_free(serverObject);
    serverObject = nullptr;
    return nullptr;
}

void *tessel_launchbrowser(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || atom_gettype(argv) != ATOMTYPE_SYM) return nullptr;
    if (!systhread_ismainthread()) {
        defer_low(x, reinterpret_cast<method>(deferredLaunch), s, int16_t(std::min<t_atom_long>(argc, 1)), argv);
        return nullptr;
    }
    t_symbol *document = atom_getsym(argv);
    std::string target = launchTarget(document->s_name);
    if (target.empty()) {
        error("launchbrowser: %s is not a web address or a document", document->s_name);
        return nullptr;
    }
    int err = 0;
    if (!platform::openWithDesktop(target, &err)) post("Tessel could not launch URL. err = %d", err);
    return nullptr;
}

void *tessel_htmlref(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || atom_gettype(argv) != ATOMTYPE_SYM) return nullptr;
    if (!systhread_ismainthread()) {
        defer_low(x, reinterpret_cast<method>(deferredHtmlref), s, 1, argv);
        return nullptr;
    }
    const char *name = atom_getsym(argv)->s_name;
    char file[kRelayNameBuffer] = {};
    std::snprintf(file, sizeof file, "%s.tesselref.xml", name);
    path_nfcnormalize(file);
    t_pathid path = 0;
    t_fourcc type = 0;
    char full[kRelayNameBuffer] = {};
    if (locatefile_extended(file, &path, &type, nullptr, 0) == 0 &&
        path_toabsolutesystempath(path, file, full) == 0) {
        t_atom a;
        atom_setsym(&a, gensym(full));
        typedmess(&x->ob, gensym("showdoc"), 1, &a);
        return nullptr;
    }
    post("Tessel could not locate %s.tesselref.xml", name);
    post("Please make sure that the xml object ");
    post("reference is in the Tessel search path.");
    return nullptr;
}

const char *tessel_getpattr_separator(t_tessel *) { return "::"; }

} // namespace tessel::app
