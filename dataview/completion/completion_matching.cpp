// The completion popup's logic: asking the box object for candidates and
// records, ranking them, and writing the chosen one into the box's text.
#include "dataview/completion/completion_matching.h"

#include <algorithm>
#include <cstdint>

#include "dataview/completion/completion_helpers.h"
#include "dataview/completion/completion_ranking.h"
#include "kernel/toolkit_text.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

using completion::kPlainData;
using completion::textOf;

namespace {

// Turns each change of the editor's text into a token mode, then into either two ranked name
// sections or the argument and attribute records of the typed name, and tells the window side
// through virtual calls whether to show. Control enters at textChanged while typing and at the
// ...RowChosen methods when a list row is picked. Both paths may write to the editor, and
// ownChange marks such a write so that its notification can be told from typing.
bool isBlank(juce::juce_wchar c) { return c == ' ' || c == '\t'; }

// The text up to its first blank (the whole text when it has none).
juce::String firstWord(const juce::String &text) {
    for (int i = 0; i < text.length(); ++i)
        if (isBlank(text[i])) return text.substring(0, i);
    return text;
}

// Resets the section after freeing, so that neither a new query nor the destructor meets stale
// pointers or an old count.
void freeSection(CompletionMatching::Section &s) {
    sysmem_freeptr(s.names);
    sysmem_freeptr(s.kinds);
    s = {};
}

} // namespace

CompletionMatching::CompletionMatching(juce::TextEditor &editor, t_object *provider)
    : editor_(editor), provider_(provider) {
    autocompletion_readwinners();
}

CompletionMatching::~CompletionMatching() {
    freeSection(textSection_);
    freeSection(tagSection_);
    freeRecords();
}

// The matching count goes too, since it counts flags stored inside the records; a reload has to be
// followed by matchAttributes.
void CompletionMatching::freeRecords() {
    sysmem_freeptr(arguments_);
    sysmem_freeptr(attributes_);
    arguments_ = nullptr;
    attributes_ = nullptr;
    argumentCount_ = attributeCount_ = matchingCount_ = 0;
}

const t_autocompletion_argument *CompletionMatching::argument(int i) const {
    return arguments_ && i >= 0 && i < argumentCount_ ? arguments_ + i : nullptr;
}

const t_autocompletion_attribute *CompletionMatching::matchingAttribute(int i) const {
    if (!attributes_ || i < 0) return nullptr;
    // The index is lowered only at matching records. With the flags 0, 1, 0, 1 and i = 1, the
    // second record lowers it to 0 and the fourth is returned.
    for (t_atom_long k = 0; k < attributeCount_; ++k)
        if (attributes_[k].matching && i-- == 0) return attributes_ + k;
    return nullptr;
}

void CompletionMatching::textChanged(bool allowInline) {
    juce::String text = editor_.getText();
    if (text.isEmpty()) {
        close();
        return;
    }
    const int oldMode = mode_;
    const int newMode = tokenMode(text, editor_.getCaretPosition());
    if (newMode != oldMode) {
        // Leaving the name with a completion highlighted takes it.
        if (oldMode == kObjectName && nameDiffers) {
            // Moving the caret to the end drops the highlight and keeps the completed letters. The
            // text is then read and trimmed afresh for the matching below, while newMode stays as
            // first answered.
            editor_.moveCaretToEnd();
            text = editor_.getText();
            tokenMode(text, editor_.getCaretPosition());
        }
        // Set before the branches below, which is why the update methods are handed oldMode: it
        // tells entering a mode from typing on within it.
        mode_ = newMode;
        deselectAllRows();
        setDescription({});
        showDescriptionPane(newMode != kObjectName);
    }
    // Tested again because tokenMode may have cut the text down to nothing, as when the editor
    // holds only blanks.
    if (text.isEmpty()) {
        close();
        return;
    }
    if (mode_ == kArguments) {
        updateArguments(text, oldMode);
    } else if (mode_ == kAttributes) {
        updateAttributes(text, oldMode);
    } else {
        matchNames(text);
        if (allowInline) {
            const int row = inlineComplete(text);
            if (row == -1)
                nameDiffers = false;
            else
                selectListRow(0, row);
        }
    }
}

int CompletionMatching::tokenMode(juce::String &text, int caret) {
    if (!provider_) return kObjectName;
    const char *stripped = nullptr;
    const std::string utf8 = text.toStdString();
    auto mode = reinterpret_cast<intptr_t>(
        object_method(provider_, gensym("tokenmode"), const_cast<char *>(utf8.c_str()),
                      reinterpret_cast<void *>(intptr_t(caret)), &stripped));
    // The pointer is accepted only inside utf8, its terminator included, and its text is copied
    // before that string goes away. For "  abc" and a pointer two bytes in, text becomes "abc".
    if (stripped && stripped >= utf8.c_str() && stripped <= utf8.c_str() + utf8.size()) text = textOf(stripped);
    return mode == kArguments || mode == kAttributes ? int(mode) : kObjectName;
}

void CompletionMatching::query(Section &into, const juce::String &word, t_atom_long type) {
    freeSection(into);
    if (!provider_) return;
    t_atom_long count = 0;
    t_symbol **names = nullptr, **kinds = nullptr;
    t_hashtab *history = nullptr;
    const std::string w = word.toStdString();
    object_method(provider_, gensym("autocompletion_query"), const_cast<char *>(w.c_str()),
                  reinterpret_cast<void *>(intptr_t(type)), &count, &names, &kinds, &history);
    if (count > 0 && names) {
        // The kinds follow their names into the new order.
        t_hashtab *kindOf = hashtab_new(0);
        if (kindOf) {
            hashtab_flags(kindOf, kPlainData);
            for (t_atom_long i = 0; i < count; ++i)
                if (names[i]) hashtab_storeflags(kindOf, names[i],
                                                 reinterpret_cast<t_object *>(kinds ? kinds[i] : nullptr), kPlainData);
        }
        // Reorders the names in place without knowing of the kinds, hence the table from name to
        // kind filled before it and read back after it.
        autocompletion_ranknames(w.c_str(), names, count, history);
        defaultRow_ = 0;
        if (kinds && kindOf)
            for (t_atom_long i = 0; i < count; ++i) {
                t_object *k = nullptr;
                hashtab_lookup(kindOf, names[i], &k);
                kinds[i] = reinterpret_cast<t_symbol *>(k);
            }
        if (kindOf) hashtab_chuck(kindOf);
        // From here on the section owns both arrays.
        into.names = names;
        into.kinds = kinds;
        into.count = count;
    } else {
        sysmem_freeptr(names);
        sysmem_freeptr(kinds);
    }
    // The history values only rank this answer; the box hands the table
    // over with it.
    if (history) hashtab_chuck(history);
}

void CompletionMatching::matchNames(const juce::String &text) {
    const juce::String word = firstWord(text);
    query(textSection_, word, 0);
    // Words shorter than three characters ask with type 1, longer ones with type 2: "ab" sends 1,
    // "abc" sends 2.
    query(tagSection_, word, word.length() < 3 ? 1 : 2);
    showOrClose(text, textSection_.count != 0 || tagSection_.count != 0);
}

int CompletionMatching::inlineComplete(const juce::String &text) {
    if (!hasList() || textSection_.count <= 0 || !textSection_.names) return -1;
    const int row = int(std::clamp<t_atom_long>(defaultRow_ < 0 ? 0 : defaultRow_, 0, textSection_.count - 1));
    t_symbol *name = textSection_.names[row];
    const juce::String candidate = textOf(name ? name->s_name : "");
    if (candidate.length() <= text.length()) return row;
    const int c = replaceNameText(candidate);
    if (c == -1) return row;
    // With "met" typed, the caret at 3 and "metro" as the candidate, 3 to 5 is highlighted, so the
    // next letter typed replaces the "ro".
    editor_.setHighlightedRegion({c, c + candidate.length() - text.length()});
    inlineActive = true;
    return row;
}

int CompletionMatching::replaceNameText(const juce::String &name) {
    const juce::Range<int> range = editor_.getHighlightedRegion();
    const int n = firstWord(storedText_).length();
    // True when the stored text does not begin the name. A stored "met" is compared with "met" for
    // "metro", giving false, and with "but" for "button", giving true.
    nameDiffers = !storedText_.equalsIgnoreCase(name.substring(0, n));
    char *out = nullptr;
    t_atom_long start = 0, end = 0;
    if (provider_) {
        const std::string nameText = name.toStdString(), boxText = editor_.getText().toStdString();
        object_method(provider_, gensym("replacenametext"), const_cast<char *>(nameText.c_str()),
                      const_cast<char *>(boxText.c_str()),
                      reinterpret_cast<void *>(intptr_t(editor_.getCaretPosition())), &out, &start, &end);
    }
    int result = -1;
    if (out) {
        const juce::String now = textOf(out);
        // An unchanged text is not set again: ownChange is left alone and the result stays -1.
        if (now.toStdString() != editor_.getText().toStdString()) {
            // Raised before setText, which is asked to send the change notification that the flag
            // announces.
            ownChange = true;
            result = editor_.getCaretPosition();
            editor_.setText(now, true);
        }
    }
    // Selects again from the old start, since setText can move the selection. The maximum gives an
    // empty range when the end lies before the start or was never filled in.
    editor_.setHighlightedRegion({range.getStart(), std::max(range.getStart(), int(end))});
    sysmem_freeptr(out);
    return result;
}

void CompletionMatching::insertAttributeText(const juce::String &text) {
    const juce::String now = editor_.getText();
    // Only the last attribute name is replaced, up to its first blank. "abc @co 3" with "@color"
    // keeps the head "abc " and the tail " 3", giving "abc @color 3" with the caret at 4 + 6 = 10.
    // Without an '@' the text is appended.
    const int at = now.lastIndexOfChar('@');
    juce::String head = at < 0 ? now : now.substring(0, at);
    juce::String tail;
    if (at >= 0) {
        const juce::String from = now.substring(at);
        for (int i = 0; i < from.length(); ++i)
            if (isBlank(from[i])) {
                tail = from.substring(i);
                break;
            }
    }
    const juce::String result = head + text + tail;
    ownChange = true;
    editor_.setText(result, true);
    const int caret = at < 0 ? result.length() : at + text.length();
    editor_.setCaretPosition(caret);
}

void CompletionMatching::applyText(const juce::String &text) {
    if (mode_ == kArguments || mode_ == kAttributes)
        insertAttributeText(text);
    else
        replaceNameText(text);
}

void CompletionMatching::loadObjectInfo(const juce::String &name) {
    freeRecords();
    // Recorded even when nothing is found, so that the update methods do not ask again at each
    // keystroke for a name without records.
    loadedName_ = name;
    if (provider_) {
        t_symbol *s = gensym(name.toRawUTF8());
        t_atom_long n = 0;
        t_autocompletion_argument *args = nullptr;
        object_method(provider_, gensym("getargumentinfo"), s, &n, &args);
        arguments_ = args;
        argumentCount_ = args ? std::max<t_atom_long>(0, n) : 0;
        // Reset so that the argument count cannot pass for the attribute count if the provider
        // leaves n alone.
        n = 0;
        t_autocompletion_attribute *attrs = nullptr;
        object_method(provider_, gensym("getattributeinfo"), s, &n, &attrs);
        attributes_ = attrs;
        attributeCount_ = attrs ? std::max<t_atom_long>(0, n) : 0;
    }
    infoAvailable_ = argumentCount_ != 0 || attributeCount_ != 0;
}

// The records themselves stay until the next load or the destructor frees them.
void CompletionMatching::forgetObjectInfo() {
    infoAvailable_ = false;
    loadedName_ = {};
}

void CompletionMatching::matchAttributes() {
    matchingCount_ = 0;
    for (t_atom_long i = 0; i < attributeCount_; ++i) {
        t_autocompletion_attribute &a = attributes_[i];
        const juce::String name = textOf(a.name ? a.name->s_name : "");
        // The flag lives in the record, where matchingAttribute looks for it. An empty filter
        // matches every attribute.
        a.matching = name.startsWithIgnoreCase(attributeFilter_) ? 1 : 0;
        if (a.matching) ++matchingCount_;
    }
}

void CompletionMatching::updateArguments(const juce::String &text, int oldMode) {
    const juce::String name = firstWord(text);
    if (name != loadedName_) loadObjectInfo(name);
    attributeFilter_ = {};
    matchAttributes();
    showOrClose(text, infoAvailable_);
    // Done only on entering the mode, so typing on does not reset which items are open. hasList is
    // asked after showOrClose, which may change the answer.
    if (oldMode != kArguments && hasList()) openArgumentItems(true);
}

void CompletionMatching::updateAttributes(const juce::String &text, int oldMode) {
    const juce::String name = firstWord(text);
    if (name != loadedName_) loadObjectInfo(name);
    const int at = text.lastIndexOfChar('@');
    // "abc @size 2 @co" filters by "co"; with nothing after the '@', or no '@' at all, the filter
    // is empty.
    attributeFilter_ = firstWord(at < 0 ? juce::String() : text.substring(at + 1));
    matchAttributes();
    showOrClose(text, infoAvailable_);
    if (oldMode != kAttributes && hasList()) openArgumentItems(false);
}

void CompletionMatching::showDescription(t_symbol *name, t_symbol *kind) {
    if (!provider_) return;
    const char *text = nullptr;
    object_method(provider_, gensym("getdescription"), name, kind, &text);
    if (text) setDescription(textOf(text));
}

void CompletionMatching::nameRowChosen(int sectionIndex, int row) {
    const Section &s = section(sectionIndex);
    if (row < 0 || row >= s.count || !s.names || !s.names[row]) return;
    t_symbol *name = s.names[row];
    t_symbol *kind = s.kinds ? s.kinds[row] : nullptr;
    applyText(textOf(name->s_name));
    showDescription(name, kind);
}

void CompletionMatching::attributeRowChosen(int matchingRow) {
    const t_autocompletion_attribute *a = matchingAttribute(matchingRow);
    if (!a || !a->name) return;
    // The '@' is put back because insertAttributeText replaces from the '@' on.
    applyText("@" + textOf(a->name->s_name));
    setDescription(textOf(a->description));
}

void CompletionMatching::argumentRowChosen(int row) {
    // An argument row only explains itself; nothing is written into the box.
    if (const t_autocompletion_argument *a = argument(row)) setDescription(textOf(a->description));
}

} // namespace tessel::dataview
