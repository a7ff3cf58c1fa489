/*
 * Sorts clipboard text into kinds by looking for marker words rather than parsing it whole, and
 * reads a box count or the copied text out of it. The object count first asks for the text's types
 * and then picks the counter for that form, while the copied text depends only on the older-form
 * test. Nothing is kept between calls, so their order does not matter.
 */
#include "editing/clipboard_text.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "object/compressed_text.h"
#include "tessel/editing/clipboard.h"
#include "tessel/runtime/json.h"

namespace tessel::editing {

namespace {

constexpr std::string_view kHeader = "tessel v2;";
constexpr std::string_view kCopyCount = "window clipboard copycount";
constexpr std::string_view kCopyText = "window clipboard copytext";
// The closing quote is part of the key, so a search for it passes over "boxes".
constexpr std::string_view kBoxKey = "\"box\"";

// Blanks are skipped among 7-bit characters only: a byte with the high bit
// set is text.
size_t firstNonBlank(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && !(static_cast<unsigned char>(text[i]) & 0x80) &&
           std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

bool isOldForm(std::string_view text) {
    const std::string_view rest = text.substr(firstNonBlank(text));
    return rest.starts_with(kHeader) || rest.starts_with("#P") || rest.starts_with("#N");
}

bool isJsonObject(std::string_view text) {
    const size_t i = firstNonBlank(text);
    return i < text.size() && text[i] == '{';
}

// Records after "#P" that make no box.
bool isBoxRecord(std::string_view after) {
    // Each word starts with the blank that follows "#P", and only the start of the record is
    // compared.
    for (std::string_view word :
         {" window setfont", " connect", " pop", " fasten", " objectname", " window linecount"})
        if (after.starts_with(word)) return false;
    return true;
}

t_atom_long patcherObjectCount(std::string_view text) {
    const size_t key = text.find(kBoxKey);
    if (key == std::string_view::npos) return 0;
    const size_t open = text.find('{', key + kBoxKey.size());
    if (open == std::string_view::npos) return 1;
    // The end of the first box's object, found on a terminated copy.
    const std::string tail(text.substr(open));
    // Counting resumes after the first box's object, so "box" keys of a patcher nested inside that
    // box are not taken for a second box.
    const char *end = json_objectend(tail.c_str());
    if (!end) return 1;
    return contains(std::string_view(end), kBoxKey) ? 2 : 1;
}

t_atom_long oldFormObjectCount(std::string_view text) {
    if (size_t at = text.find(kCopyCount); at != std::string_view::npos) {
        const size_t from = at + kCopyCount.size() + 1;
        // The 32-character copy gives strtol a terminated string; a record cut off right after its
        // name counts as 0.
        const long n = from < text.size() ? std::strtol(std::string(text.substr(from, 32)).c_str(), nullptr, 10) : 0;
        // A recorded 7 becomes 2 and -1 becomes 0.
        return n > 2 ? 2 : n < 0 ? 0 : t_atom_long(n);
    }
    t_atom_long count = 0;
    for (size_t at = text.find("#P"); at != std::string_view::npos && count < 2; at = text.find("#P", at + 2))
        if (isBoxRecord(text.substr(at + 2))) ++count;
    return count;
}

} // namespace

t_atom_long clipboardTextTypes(std::string_view text) {
    // The older form is tested first and returns at once, which keeps the kinds exclusive.
    if (isOldForm(text)) return CLIPBOARD_DATATYPE_TEXT | CLIPBOARD_DATATYPE_OLDPATCHER;
    const bool json = isJsonObject(text), boxes = contains(text, "\"boxes\"");
    // An object with both "boxes" and "attributes" counts as a patcher.
    if (json && boxes) return CLIPBOARD_DATATYPE_TEXT | CLIPBOARD_DATATYPE_PATCHER;
    if (json && contains(text, "\"attributes\"")) return CLIPBOARD_DATATYPE_TEXT | CLIPBOARD_DATATYPE_ATTRIBUTES;
    if (object::compression_hasbeginmarker(text.data(), t_atom_long(text.size())))
        return CLIPBOARD_DATATYPE_TEXT | CLIPBOARD_DATATYPE_PATCHER;
    return CLIPBOARD_DATATYPE_TEXT;
}

t_atom_long clipboardTextObjectCount(std::string_view text) {
    const t_atom_long types = clipboardTextTypes(text);
    if (types & CLIPBOARD_DATATYPE_PATCHER) return patcherObjectCount(text);
    if (types & CLIPBOARD_DATATYPE_OLDPATCHER) return oldFormObjectCount(text);
    return 0;
}

bool clipboardCopyText(std::string_view text, std::string &out) {
    if (!isOldForm(text)) return false;
    const size_t at = text.find(kCopyText);
    if (at == std::string_view::npos) return false;
    const size_t from = at + kCopyText.size() + 1;
    // A start equal to the size is still valid for substr; one past it would throw.
    if (from > text.size()) return false;
    std::string_view rest = text.substr(from);
    const size_t end = rest.find("#E");
    if (end == std::string_view::npos) return false;
    // Up to the blank that stands before the end mark.
    rest = rest.substr(0, end > 0 ? end - 1 : 0);
    // For copytext "foo" #E the mark is at 6, the cut leaves "foo" in its quotes, and one quote
    // comes off each end.
    if (rest.starts_with('"')) rest.remove_prefix(1);
    if (rest.ends_with('"')) rest.remove_suffix(1);
    // Reached only on success, so out keeps its old value whenever the answer is false.
    out.assign(rest);
    return true;
}

} // namespace tessel::editing
