// The code-generation file owners, "browsekytdsp" (the audio family) and
// "browsekytwft" (the video family): every file of their kind, with the tab
// "All" alone.
#include "browser/category_owners.h"

#include <cstddef>
#include <string>

#include "browser/category_owner.h"
#include "browser/sql_text.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::browser {

namespace {

// Serves two browser categories with one record and one set of methods; the two classes differ in
// their names and in the file kind their constructor stores. There are no base queries and no
// named tabs, so the main query alone decides what is listed, and the filter merely turns rows
// into display names. SQL, display name and details live in `answers`, and the pointers handed out
// last until the next answer of the same sort or until the owner is freed.
struct KytFileOwner {
    t_categoryowner head;
    t_symbol *kind;
    char finalized;
    char multiselect;
    t_symbol *fileKind; // "kytdsp" or "kytwft"
    OwnerAnswers *answers;
};

t_class *dspClass = nullptr;
t_class *wftClass = nullptr;

// Null at the first index ends the feeding at once; "finalize" still follows.
long kytBasequery(KytFileOwner *, long, char **sql) {
    *sql = nullptr;
    return 0;
}
void kytBaseresult(KytFileOwner *, long, long, long, char **) {}
void kytFinalize(KytFileOwner *x) { x->finalized = 1; }

long kytQuery(KytFileOwner *x, t_symbol *text, t_dictionary *, char **sql) {
    // fileKind is one of the two constants set in makeKytOwner, so it can stand between quotes as
    // it is. For the audio family the text begins with "_kind IS 'kytdsp'", followed by the
    // condition made from the search text.
    x->answers->sql = printText("SELECT _filename FROM _things WHERE _kind IS '%s' %s AND _status = '' ORDER BY _filename",
                                x->fileKind->s_name, likeClause("_filename", text, 0).c_str());
    *sql = x->answers->sql.data();
    return long(x->answers->sql.size());
}

// skip is left alone, so no row is dropped here. A NULL name is shown as an empty text.
void kytFilter(KytFileOwner *x, long, long, char **row, t_dictionary *, char **display, long *, t_object **info,
               t_symbol **kind) {
    x->answers->display = withoutSuffix(row && row[0] ? row[0] : "");
    *display = x->answers->display.data();
    *kind = x->fileKind;
    *info = reinterpret_cast<t_object *>(dictionary_new());
}

void kytFiltertab(KytFileOwner *, t_dictionary **tabs) { *tabs = tabsDictionary({}); }
void kytOucDictionary(KytFileOwner *, long, long, t_dictionary **extra) { *extra = dictionary_new(); }

// With free at 0 the text remains the owner's, and the caller must not release it.
void kytMakedetails(KytFileOwner *x, t_dictionary *entry, char **text, char *free) {
    x->answers->details = boldFilename(entry);
    *text = x->answers->details.data();
    *free = 0;
}

void kytFree(KytFileOwner *x) { delete x->answers; }

// `dsp` picks the head texts and the file kind together and must match the class `c`, or the
// category would list the other family's files.
t_object *makeKytOwner(t_class *c, bool dsp) {
    auto *x = static_cast<KytFileOwner *>(object_alloc(c));
    if (!x) return nullptr;
    ownerSetHead(&x->head, dsp ? HeadValues{20, 40, "Kyt DSP", "Kyt DSP files", "kind:kytdsp", ""}
                               : HeadValues{20, 40, "Kyt Weft", "Kyt Weft files", "kind:kytwft", ""});
    x->kind = gensym("");
    x->fileKind = gensym(dsp ? "kytdsp" : "kytwft");
    // A C++ object, so it is made with new and kept by pointer; object_alloc runs no constructors.
    // kytFree is its counterpart.
    x->answers = new OwnerAnswers;
    return &x->head.c_ob;
}

// Reads dspClass when called, so the class must have been stored by then.
t_object *dspNew(t_symbol *, t_symbol *) { return makeKytOwner(dspClass, true); }
t_object *wftNew(t_symbol *, t_symbol *) { return makeKytOwner(wftClass, false); }

// Both classes share the record's size and field offsets, so a field added to KytFileOwner reaches
// both.
t_class *kytClass(const char *name, t_categoryowner_new constructor) {
    t_class *c = ownerClassNew(name, constructor, reinterpret_cast<method>(kytFree), sizeof(KytFileOwner), kHeadAll);
    addSymbolAttribute(c, "kind", offsetof(KytFileOwner, kind));
    addCharAttribute(c, "multiselect", offsetof(KytFileOwner, multiselect));
    addDirect(c, reinterpret_cast<method>(kytBasequery), "basequery");
    addDirect(c, reinterpret_cast<method>(kytBaseresult), "baseresult");
    addDirect(c, reinterpret_cast<method>(kytFinalize), "finalize");
    addDirect(c, reinterpret_cast<method>(kytQuery), "query");
    addDirect(c, reinterpret_cast<method>(kytFilter), "filter");
    addDirect(c, reinterpret_cast<method>(kytFiltertab), "filtertab");
    addDirect(c, reinterpret_cast<method>(kytOucDictionary), "ouc_dictionary");
    addDirect(c, reinterpret_cast<method>(kytMakedetails), "makedetails");
    addDirect(c, reinterpret_cast<method>(answerNoPreview), "createpreviewcomponent");
    return c;
}

} // namespace

void kytdsp_categoryowner_initclass() {
    if (dspClass) return;
    // Stored before registration, because dspNew allocates from it; the video family below keeps
    // the same order.
    dspClass = kytClass("kytdsp_categoryowner", dspNew);
    ownerClassRegister(dspClass, "browsekytdsp", dspNew);
}

void kytwft_categoryowner_initclass() {
    if (wftClass) return;
    wftClass = kytClass("kytwft_categoryowner", wftNew);
    ownerClassRegister(wftClass, "browsekytwft", wftNew);
}

} // namespace tessel::browser
