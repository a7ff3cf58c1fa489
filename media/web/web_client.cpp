// The web view client (media/web/web_client.h).
//
// Dialogs run on the main thread with no lock held: the page waits for its
// answer, the runtime does not. The file dialog of a page call answers the
// chosen items at once; a cancelled folder dialog answers the empty list
// rather than showing a second, file dialog.
#include "media/web/web_client.h"

#include <cstdio>

#include "media/web/page_trust.h"
#include "media/web/page_values.h"
#include "tessel/app/about.h"
#include "tessel/app/alert.h"
#include "tessel/files/path.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/file_dialog.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/runtime/post.h"

namespace tessel::media::web {

namespace {

// Joins a web view to the runtime in both directions. Engine events arrive at the
// BrowserViewEvents overrides, which pass them to the owner as messages or, for page calls,
// through a check of the page's address to dispatch; answers return to the page through reply,
// under the id the page sent. createBrowser has to make the view before anything can be sent to a
// page, and after closeBrowser sends are dropped until it is called again. The text of dragged
// files is one string shared by all clients.
t_symbol *csym(const char *s) { return gensym(s); }

juce::var emptyList() { return juce::var(juce::Array<juce::var>()); }

// Arguments that are not a list count as none, so the length tests in dispatch turn them away.
int argCount(const juce::var &args) { return args.isArray() ? args.size() : 0; }

// The owner's box size in its first view's layout, 360 by 240 without one.
void ownerSize(t_object *owner, int *width, int *height) {
    *width = 360;
    *height = 240;
    t_object *patcher = jbox_get_patcher(owner);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (!view) return;
    t_rect r{};
    const char *which = patcherview_get_presentation(view) ? "presentation_rect" : "patching_rect";
    if (object_attr_get_rect(owner, csym(which), &r) != KERNEL_ERR_NONE) return;
    *width = int(r.width);
    *height = int(r.height);
}

std::string fileListFromDialog(long flags) {
    std::vector<std::pair<bool, std::string>> items;
    t_linklist *chosen = nullptr;
    // A failed or cancelled dialog leaves the items empty, and the page still gets an answer, the
    // empty list text.
    if (open_dialog_multiple(&chosen, flags) == 0 && chosen) {
        for (t_atom_long i = 0, n = linklist_getsize(chosen); i < n; ++i) {
            auto *item = static_cast<t_dialogitem *>(linklist_getindex(chosen, i));
            // An item whose path cannot be resolved is left out, and the rest are still answered.
            if (!item || item->path == 0) continue;
            char full[MAX_PATH_CHARS], conformed[MAX_PATH_CHARS];
            if (path_topathname(item->path, item->name, full) != 0) continue;
            if (path_nameconform(full, conformed, PATH_STYLE_DEFAULT, PATH_TYPE_ANY) != 0) continue;
            const t_fourcc fold = t_fourcc('f') << 24 | t_fourcc('o') << 16 | t_fourcc('l') << 8 | t_fourcc('d');
            // An item counts as a folder by its type code or by having no name of its own, its
            // path then being all there is. The text is copied here, before the list is freed.
            items.emplace_back(item->type == fold || !*item->name, conformed);
        }
        object_free(chosen);
    }
    return fileListText(items);
}

} // namespace

std::string &draggedFilesJSON() {
    static std::string text;
    return text;
}

std::string jsonEscaped(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned matters: with a signed char, a UTF-8 byte such as 0xC3 would be negative, pass the
    // test for values below 0x20 and be escaped instead of kept.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out;
}

// One folder C:/a gives [ { "kind" : "folder","path" : "C:/a"} ], and no items give the brackets
// with two spaces between them, which still parses as an empty array.
std::string fileListText(const std::vector<std::pair<bool, std::string>> &items) {
    std::string out = "[ ";
    bool first = true;
    for (const auto &[folder, path] : items) {
        if (!first) out += ", ";
        first = false;
        out += folder ? "{ \"kind\" : \"folder\"," : "{ \"kind\" : \"file\",";
        out += "\"path\" : \"" + jsonEscaped(path) + "\"}";
    }
    return out + " ]";
}

WebClient::WebClient(t_object *owner, std::shared_ptr<RenderHandler> renderHandler)
    : owner_(owner), renderHandler_(std::move(renderHandler)) {}

// Members go in reverse order of declaration, so view_ is destroyed before renderHandler_, and the
// view never outlives the client it reports to.
WebClient::~WebClient() = default;

void WebClient::createBrowser(const std::string &url) {
    // The options are read only when a view is made. A changed "rendermode" or a new trusted
    // folder list therefore takes effect after closeBrowser and another createBrowser, not on a
    // plain load.
    if (!view_) {
        ViewOptions options;
        if (owner_) {
            options.onscreen = object_attr_getlong(owner_, csym("rendermode")) != 0;
            ownerSize(owner_, &options.width, &options.height);
        } else {
            options.onscreen = false;
            PaintRect r;
            // An empty rectangle, as from a surface not laid out yet, leaves the default size in
            // place; a later wasResized can correct it.
            if (renderHandler_ && renderHandler_->GetViewRect(r) && r.width > 0 && r.height > 0) {
                options.width = r.width;
                options.height = r.height;
            }
        }
        options.trustedFolders = trustedFolders();
        view_ = browserEngine().createView(*this, options);
        if (!view_) return;
    }
    view_->load(url);
}

void WebClient::find(const std::string &text, bool forward, bool findNext) {
    if (view_) view_->find(text, forward, findNext);
}

// The client itself stays usable, and its owner stays attached.
void WebClient::closeBrowser() { view_.reset(); }

void WebClient::wasResized() {
    PaintRect r;
    // A rectangle without area is ignored and the view keeps its last size.
    if (view_ && renderHandler_ && renderHandler_->GetViewRect(r) && r.width > 0 && r.height > 0)
        view_->resize(r.width, r.height);
}

void WebClient::painted(const uint8_t *pixels, int width, int height, const std::vector<PaintRect> &dirty) {
    if (renderHandler_) renderHandler_->OnPaint(pixels, width, height, dirty);
}

void WebClient::sendCallback(long id, long count, const t_atom *atoms) {
    if (!view_) return;
    juce::var args = emptyList();
    args.append(int(id));
    // False marks a callback that may be called again; reply sends true in the same place.
    args.append(false);
    // Starts at 2, just behind the id and the flag. Two atoms 5 and 7 for id 3 make the list 3,
    // false, 5, 7.
    cefvalue_atomstolist(count, atoms, args, 2);
    view_->sendToPage("tessel_v8_callback", args);
}

void WebClient::sendMessage(long id, const char *name, long count, const t_atom *atoms) {
    if (!view_) return;
    juce::var args = emptyList();
    args.append(int(id));
    args.append(juce::String::fromUTF8(name ? name : ""));
    cefvalue_atomstolist(count, atoms, args, 2);
    view_->sendToPage("tessel_v8_message", args);
}

void WebClient::titleChanged(const std::string &title) {
    // The text pointer is good only during the call, so a receiver that keeps the title must copy
    // it.
    if (owner_) object_method(owner_, csym("ontitlechange"), title.c_str());
}

void WebClient::addressChanged(const std::string &url) {
    if (owner_) object_method(owner_, csym("onaddresschange"), url.c_str());
}

void WebClient::popupRequested(const std::string &url) {
    cpost("Navigation to popups disabled for now. URL attempted was %s\n", url.c_str());
    // The view exists already, so the popup's address replaces the current page instead of opening
    // a second view.
    createBrowser(url);
}

void WebClient::schemeRequested(const std::string &pageUrl, const std::string &url) {
    if (!owner_) return;
    if (!pageIsTrusted(pageUrl)) {
        cpost("web view: request %s of the untrusted page %s refused\n", url.c_str(), pageUrl.c_str());
        return;
    }
    // At least two bytes after the scheme's colon, or nothing is sent.
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon + 2 >= url.size()) return;
    std::string scheme = url.substr(0, colon), rest = url.substr(colon + 1);
    object_method(owner_, csym("tesselurlcallback"), scheme.c_str(), rest.c_str());
}

void WebClient::pageMessage(const std::string &pageUrl, const std::string &name, const juce::var &args) {
    // The one gate before dispatch, which makes no check of the page itself; another path into
    // dispatch would need this test too.
    if (!pageIsTrusted(pageUrl)) {
        cpost("web view: call %s of the untrusted page %s refused\n", name.c_str(), pageUrl.c_str());
        return;
    }
    dispatch(name, args);
}

void WebClient::reply(int id, const juce::var &value) {
    if (!view_) return;
    juce::var args = emptyList();
    args.append(id);
    args.append(true);
    // The value stays one element even when it is a list or dictionary, unlike the atoms of
    // sendCallback, which are spread out over the list.
    args.append(value);
    view_->sendToPage("tessel_v8_callback", args);
}

// Picks the action by the call's name; an unknown name does nothing. Calls with missing or wrongly
// typed arguments return without a reply, so the page's callback is not called for them.
void WebClient::dispatch(const std::string &name, const juce::var &args) {
    const int n = argCount(args);
    // Strict about the type: a number that arrives as a double, even 3.0, is not taken as an id.
    auto isInt = [&](int i) { return i < n && args[i].isInt(); };
    auto isString = [&](int i) { return i < n && args[i].isString(); };
    auto ownerOfOwner = [&]() -> t_object * {
        return owner_ ? static_cast<t_object *>(object_attr_getobj(owner_, csym("owner"))) : nullptr;
    };
    // Lends the atoms to `use` for one call and then frees them with the dictionaries and arrays
    // they hold, so no pointer to them may be kept.
    auto atomsOf = [](const juce::var &l, bool skipFirst, auto &&use) {
        long count = 0;
        t_atom *atoms = nullptr;
        if (skipFirst) cefvalue_listtoatoms_skipfirst(l, &count, &atoms);
        else cefvalue_listtoatoms(l, &count, &atoms);
        use(count, atoms);
        cefvalue_freeatoms(count, atoms);
    };

    if (name == "tessel_getDict_call") {
        if (n < 2 || !isInt(0) || !isString(1)) return;
        juce::var out;
        if (t_dictionary *d = dictobj_findregistered_retain(gensym(args[1].toString().toRawUTF8()))) {
            cefvalue_dictionarytocef(d, out);
            // The lookup retained the dictionary, so each path that found one must release it,
            // here after its entries are converted.
            dictobj_release(d);
        } else {
            // An unknown name still gets an answer, an empty dictionary, so the page's callback
            // runs.
            out = juce::var(new juce::DynamicObject());
        }
        reply(int(args[0]), out);
    } else if (name == "tessel_setDict_call") {
        if (n < 2 || !isString(0)) return;
        if (t_dictionary *d = dictobj_findregistered_retain(gensym(args[0].toString().toRawUTF8()))) {
            cefvalue_ceftodictionary(args[1], d);
            dictobj_release(d);
        }
    } else if (name == "tessel_outlet_call") {
        if (n < 1 || !owner_) return;
        atomsOf(args, false, [&](long count, t_atom *atoms) {
            object_method(owner_, csym("v8_outlet"), reinterpret_cast<void *>(count), atoms);
        });
    } else if (name == "tessel_bindInlet_call") {
        if (n < 2 || !isInt(0) || !isString(1) || !owner_) return;
        object_method(owner_, csym("bindinlet"), reinterpret_cast<void *>(intptr_t(int(args[0]))),
                      gensym(args[1].toString().toRawUTF8()));
    } else if (name == "tessel_send_call") {
        // Goes to the object in the owner's "owner" attribute, not to the box itself as the outlet
        // call does.
        t_object *target = ownerOfOwner();
        if (n < 1 || !target) return;
        atomsOf(args, false, [&](long count, t_atom *atoms) {
            object_method(target, csym("send"), reinterpret_cast<void *>(count), atoms);
        });
    } else if (name == "tessel_getTesselVersion_call") {
        if (!isInt(0)) return;
        // Zeroed, so the reply is an empty string if nothing is written.
        char version[512] = {0};
        sysabout_versionstring(version, sizeof version);
        reply(int(args[0]), juce::String::fromUTF8(version));
    } else if (name == "tessel_getDraggedFiles_call" || name == "tessel_getDroppedFiles_call") {
        if (n != 1 || !isInt(0)) return;
        // A copy, because the next line may clear the shared text. Asking for dropped files uses
        // the text up, so a second such call answers an empty string; asking for dragged files
        // leaves it.
        std::string text = draggedFilesJSON();
        if (name == "tessel_getDroppedFiles_call") draggedFilesJSON().clear();
        reply(int(args[0]), juce::String::fromUTF8(text.c_str()));
    } else if (name == "tessel_openFileDialog_call" || name == "tessel_openFolderDialog_call") {
        if (!isInt(0)) return;
        // Taken out before the dialog runs. reply looks at the view again afterwards, so a view
        // closed in the meantime is sent nothing.
        const int id = int(args[0]);
        long flags = OPEN_DIALOG_MULTIPLE | (name == "tessel_openFolderDialog_call" ? OPEN_DIALOG_FOLDERS : 0);
        reply(id, juce::String::fromUTF8(fileListFromDialog(flags).c_str()));
    } else if (name == "tessel_v8_message_return_value") {
        t_object *target = ownerOfOwner();
        if (n < 2 || !isInt(0) || !target) return;
        // The id travels as its own argument, so the atoms begin with the second element: 4, "a",
        // "b" sends id 4 with two atoms.
        atomsOf(args, true, [&](long count, t_atom *atoms) {
            object_method(target, csym("retval"), reinterpret_cast<void *>(intptr_t(int(args[0]))),
                          reinterpret_cast<void *>(count), atoms);
        });
    }
}

void WebClient::filesDragged(const std::vector<std::string> &paths) {
    std::string &text = draggedFilesJSON();
    // Cleared before anything else, so an empty drag leaves an empty string, while a drag whose
    // paths all fail to resolve leaves an empty JSON array.
    text.clear();
    if (paths.empty()) return;
    std::string out = "[ ";
    bool first = true;
    for (const std::string &p : paths) {
        t_pathid folder = 0;
        char name[MAX_PATH_CHARS] = {0}, conformed[MAX_PATH_CHARS] = {0};
        if (path_frompathname(p.c_str(), &folder, name) != 0) continue;
        if (path_nameconform(p.c_str(), conformed, PATH_STYLE_DEFAULT, PATH_TYPE_ANY) != 0) continue;
        if (!first) out += ", ";
        first = false;
        // A path that resolves to a folder alone leaves the name empty, and that decides the kind.
        out += std::string("{ \"kind\" : \"") + (*name ? "file" : "folder") + "\", \"path\" : \"" +
               jsonEscaped(conformed) + "\" }";
    }
    text = out + " ]";
}

void WebClient::scriptDialog(bool confirm, const std::string &text, std::function<void(bool)> answer) {
    if (!confirm) {
        // Shown as it stands, never read as a format; the alert holds 255 bytes.
        ouchstring("%s", text.substr(0, 255).c_str());
        // An alert has just one outcome, but the page waits until the answer is called.
        answer(true);
        return;
    }
    answer(advise_dialog(text.c_str(), "", "OK", "Cancel", nullptr, 0) == 1);
}

} // namespace tessel::media::web
