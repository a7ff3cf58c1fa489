// The code-generation operator owners, "browsekytop_dsp" and
// "browsekytop_wft": their rows are the classes registered in the operator
// namespace ("dsp.kyt", "wft.kyt"), their tabs the categories of the
// operator dictionary bound to that namespace's symbol.
#include "browser/category_owners.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "browser/category_owner.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace tessel::browser {

namespace {

// Lists operators straight from the class registry and a bound dictionary, without any SQL. The
// finalize step gathers the class names, a query only stores the search text and category, and the
// results step turns both into rows that nthresult hands out by index, so these calls build on one
// another in that order. Tabs work alike: filtertab remembers the categories and ouc_dictionary
// looks one up by position. What belongs to one owner sits in its heap state, while the remembered
// categories sit in a file-wide record per family, shared by its owners.
struct Family {
    const char *operatorNamespace;
    const char *missingDictionary;
    // The categories "filtertab" listed last, shared by the owners of the
    // family, for "ouc_dictionary".
    std::vector<t_symbol *> rememberedCategories;
};

Family dspFamily{"dsp.kyt", "kytop_dsp can't get operator dictionary", {}};
Family wftFamily{"wft.kyt", "kytop_wft can't get operator dictionary", {}};

// The C++ members live here and not in OperatorOwner because that record is raw memory from
// object_alloc, which runs no constructors.
struct OperatorOwnerState {
    Family *family;
    std::vector<t_symbol *> operators; // the full list, sorted
    t_symbol *category = nullptr;
    t_symbol *text = nullptr;
    std::vector<t_symbol *> rows;
    // opFilter and opMakedetails hand out pointers into this, so such a text lasts until the next
    // call of the same method or the end of the owner.
    OwnerAnswers answers;
};

struct OperatorOwner {
    // Must stay first: makeOperatorOwner returns the address of head.c_ob, and the methods take
    // that same address as an OperatorOwner.
    t_categoryowner head;
    t_symbol *kind;
    char finalized;
    char multiselect;
    OperatorOwnerState *state;
};

t_class *operatorDspClass = nullptr;
t_class *operatorWftClass = nullptr;

t_dictionary *operatorDictionary(const Family &f) {
    // Anything may be bound to the symbol, so the class name is checked before the cast. The
    // result is null when nothing, or something other than a dictionary, is bound.
    auto *d = static_cast<t_object *>(gensym(f.operatorNamespace)->s_thing);
    return d && object_classname(d) == gensym("dictionary") ? reinterpret_cast<t_dictionary *>(d) : nullptr;
}

std::vector<t_symbol *> orderedKeys(t_dictionary *d) {
    std::vector<t_symbol *> out;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != KERNEL_ERR_NONE) return out;
    // The symbols are copied out first, since the key array is given back right after.
    out.assign(keys, keys + n);
    dictionary_freekeys(d, n, keys);
    return out;
}

long opBasequery(OperatorOwner *, long, char **sql) {
    *sql = nullptr;
    return 0;
}
void opBaseresult(OperatorOwner *, long, long, long, char **) {}

void opFinalize(OperatorOwner *x) {
    std::vector<t_symbol *> &ops = x->state->operators;
    // Emptied first so that a failed lookup leaves an empty list and not the names of an earlier
    // call.
    ops.clear();
    if (t_hashtab *classes = class_namespace_findorcreate(gensym(x->state->family->operatorNamespace))) {
        int32_t n = 0;
        t_symbol **keys = nullptr;
        if (hashtab_getkeys(classes, &n, &keys) == KERNEL_ERR_NONE && keys) {
            ops.assign(keys, keys + n);
            sysmem_freeptr(keys);
        }
    }
    // "newobj" is no operator: the last name takes its place.
    auto at = std::find(ops.begin(), ops.end(), gensym("newobj"));
    // {a, newobj, z} becomes {a, z, z} and then {a, z}. Moving the last name breaks the order, so
    // the sort has to come after this.
    if (at != ops.end()) {
        *at = ops.back();
        ops.pop_back();
    }
    symbolarray_sort(t_atom_long(ops.size()), ops.data());
    x->finalized = 1;
}

// Runs no search itself. It keeps the text, empty when null, and the category for the next
// opResults.
long opQuery(OperatorOwner *x, t_symbol *text, t_dictionary *extra, char **sql) {
    x->state->text = text ? text : gensym("");
    x->state->category = dictSymbol(extra, "category");
    *sql = nullptr;
    return 0;
}

void opResults(OperatorOwner *x, long *rows, long *columns) {
    OperatorOwnerState &s = *x->state;
    s.rows.clear();
    *rows = 0;
    *columns = 1;
    // The row count is already zero here, so the early return below reports an empty result and
    // not the rows of the search before.
    t_dictionary *d = operatorDictionary(*s.family);
    if (!d) {
        error("%s", s.family->missingDictionary);
        return;
    }
    std::vector<t_symbol *> candidates = s.operators;
    t_object *inCategory = nullptr;
    // An empty or unknown category leaves the full operator list as the candidates. A known one
    // replaces it with its own keys, in the dictionary's order and not in the sorted one.
    if (s.category && *s.category->s_name &&
        dictionary_getdictionary(d, s.category, &inCategory) == KERNEL_ERR_NONE && inCategory)
        candidates = orderedKeys(reinterpret_cast<t_dictionary *>(inCategory));
    for (t_symbol *name : candidates)
        if (matchesSearch(name->s_name, s.text)) s.rows.push_back(name);
    *rows = long(s.rows.size());
}

void opNthresult(OperatorOwner *x, long index, char **row) {
    // An index out of range leaves row[0] as the caller set it. The text handed out is the
    // symbol's own, not a copy.
    if (index >= 0 && size_t(index) < x->state->rows.size())
        row[0] = const_cast<char *>(x->state->rows[size_t(index)]->s_name);
}

void opFilter(OperatorOwner *x, long, long, char **row, t_dictionary *, char **display, long *, t_object **info,
              t_symbol **kind) {
    x->state->answers.display = withoutSuffix(row && row[0] ? row[0] : "");
    *display = x->state->answers.display.data();
    *kind = gensym("object");
    *info = reinterpret_cast<t_object *>(dictionary_new());
}

void opFiltertab(OperatorOwner *x, t_dictionary **tabs) {
    Family &f = *x->state->family;
    // The list belongs to the family, so this call also changes what opOucDictionary finds for
    // another owner of the same family.
    f.rememberedCategories.clear();
    if (t_dictionary *d = operatorDictionary(f)) f.rememberedCategories = orderedKeys(d);
    else error("%s", f.missingDictionary);
    *tabs = tabsDictionary(f.rememberedCategories);
}

void opOucDictionary(OperatorOwner *x, long tab, long, t_dictionary **extra) {
    *extra = categoryExtra(x->state->family->rememberedCategories, tab);
}

void opMakedetails(OperatorOwner *x, t_dictionary *entry, char **text, char *free) {
    x->state->answers.details = boldFilename(entry);
    *text = x->state->answers.details.data();
    *free = 0;
}

void opFree(OperatorOwner *x) { delete x->state; }

t_object *makeOperatorOwner(t_class *c, Family *family) {
    auto *x = static_cast<OperatorOwner *>(object_alloc(c));
    if (!x) return nullptr;
    ownerSetHead(&x->head, HeadValues{20, 40, "Operators",
                                      family == &dspFamily ? "Kyt DSP Operators" : "Kyt Weft Operators", "", ""});
    x->kind = gensym("");
    // opFree deletes this state again.
    x->state = new OperatorOwnerState{family, {}, nullptr, nullptr, {}, {}};
    return &x->head.c_ob;
}

// Both arguments are ignored, so owners made for different namespaces list the same operators.
t_object *operatorDspNew(t_symbol *, t_symbol *) { return makeOperatorOwner(operatorDspClass, &dspFamily); }
t_object *operatorWftNew(t_symbol *, t_symbol *) { return makeOperatorOwner(operatorWftClass, &wftFamily); }

t_class *operatorClass(const char *name, t_categoryowner_new constructor) {
    t_class *c = ownerClassNew(name, constructor, reinterpret_cast<method>(opFree), sizeof(OperatorOwner), kHeadAll);
    addSymbolAttribute(c, "kind", offsetof(OperatorOwner, kind));
    addCharAttribute(c, "multiselect", offsetof(OperatorOwner, multiselect));
    addDirect(c, reinterpret_cast<method>(opBasequery), "basequery");
    addDirect(c, reinterpret_cast<method>(opBaseresult), "baseresult");
    addDirect(c, reinterpret_cast<method>(opFinalize), "finalize");
    addDirect(c, reinterpret_cast<method>(opQuery), "query");
    addDirect(c, reinterpret_cast<method>(opResults), "results");
    addDirect(c, reinterpret_cast<method>(opNthresult), "nthresult");
    addDirect(c, reinterpret_cast<method>(opFilter), "filter");
    addDirect(c, reinterpret_cast<method>(opFiltertab), "filtertab");
    addDirect(c, reinterpret_cast<method>(opOucDictionary), "ouc_dictionary");
    addDirect(c, reinterpret_cast<method>(opMakedetails), "makedetails");
    addDirect(c, reinterpret_cast<method>(answerNoPreview), "createpreviewcomponent");
    return c;
}

} // namespace

void kytop_dsp_categoryowner_initclass() {
    // The class is made once. Its pointer has to be set before the registration, because the
    // constructor allocates from it.
    if (operatorDspClass) return;
    operatorDspClass = operatorClass("kytop_dsp_categoryowner", operatorDspNew);
    ownerClassRegister(operatorDspClass, "browsekytop_dsp", operatorDspNew);
}

void kytop_wft_categoryowner_initclass() {
    if (operatorWftClass) return;
    operatorWftClass = operatorClass("kytop_wft_categoryowner", operatorWftNew);
    ownerClassRegister(operatorWftClass, "browsekytop_wft", operatorWftNew);
}

} // namespace tessel::browser
