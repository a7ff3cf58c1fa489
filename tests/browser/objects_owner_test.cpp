// The objects owner: packages and their tag subcategories from the base
// queries, the query with its package, tag and math clauses (data values
// quoted), the categories objects were added to through the global object,
// and its rows through the model over a filled database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_support.h"
#include "support/console_capture.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

// Attributes and gathered tags are kept per namespace: setting "operators" here affects a query
// only if that query names the same namespace.
t_object *objects(const char *ns) { return categoryowner_get(gensym("browser_objects"), gensym(ns)); }

// Index 0 asks for the packages; from 1 on each index asks for the tags of one package, and null
// ends the list.
std::string baseQuery(t_object *o, long index) {
    char *sql = nullptr;
    object_method(o, gensym("basequery"), (void *)index, &sql);
    return sql ? sql : "<null>";
}

void baseResult(t_object *o, long index, const char *value) {
    const char *row[1] = {value};
    object_method(o, gensym("baseresult"), (void *)index, (void *)0, (void *)1, row);
}

// Returned unopened, so that a test can read both labels and subcategories from it; the caller
// frees it.
t_dictionary *tabsOf(t_object *o) {
    t_dictionary *tabs = nullptr;
    object_method(o, gensym("filtertab"), &tabs);
    return tabs;
}

// Tab 0 is "All", so packages start at 1. A tab out of range or without subcategories gives an
// empty list. The atoms belong to tabs, so their texts are copied out.
std::vector<std::string> subcategories(t_dictionary *tabs, size_t tab) {
    std::vector<std::string> out;
    t_atom_long ac = 0, sc = 0;
    t_atom *av = nullptr, *subs = nullptr;
    if (dictionary_getatoms(tabs, gensym("tabs"), &ac, &av) != 0 || size_t(ac) <= tab) return out;
    auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(av + tab));
    if (dictionary_getatoms(d, gensym("subcategories"), &sc, &subs) != 0) return out;
    for (t_atom_long i = 0; i < sc; ++i) out.emplace_back(atom_getsym(subs + i)->s_name);
    return out;
}

// Asks for the dictionary that goes with a chosen tab and subcategory, both counted from 0 with
// "All" first. It is passed on as the extra of a query.
t_dictionary *extraFor(t_object *o, long tab, long subtab) {
    t_dictionary *extra = nullptr;
    object_method(o, gensym("ouc_dictionary"), (void *)tab, (void *)subtab, &extra);
    return extra;
}

// The global object is found through the "tessel" symbol's s_thing. Every word is sent as a
// symbol, even one that holds spaces, so "Favourite Things" arrives as one argument.
void toTessel(const char *message, std::vector<const char *> words) {
    std::vector<t_atom> atoms(words.size());
    for (size_t i = 0; i < words.size(); ++i) atom_setsym(&atoms[i], gensym(words[i]));
    typedmess(static_cast<t_object *>(gensym("tessel")->s_thing), gensym(message), int16_t(atoms.size()),
              atoms.data());
}

// Each tag needs two patterns, one for the start of the comma-separated list and one after a
// comma. As they are prefix patterns, 'Math%' covers "Mathematics" too.
constexpr const char *kMathClause = "AND (_tags NOT LIKE 'Operator%' AND _tags NOT LIKE '%,Operator%' AND _tags NOT "
                                    "LIKE 'Math%' AND _tags NOT LIKE '%,Math%')";

} // namespace

TEST(ObjectsOwner, PackagesAndTheirTagSubcategories) {
    t_object *o = objects("packages");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(object_attr_getlong(o, gensym("rowheight")), 22);
    EXPECT_EQ(object_attr_getsym(o, gensym("rolename")), gensym("object"));
    EXPECT_EQ(baseQuery(o, 0), "SELECT DISTINCT _package FROM _things WHERE _status = '' AND _kind = 'object' AND "
                               "_type = 'ts64' GROUP BY LOWER(_package)");
    // "testpackage" and the empty name get no tab and take no index. The others keep their order,
    // which makes "Hyper's" number 4 and its tag query index 4, with its quote doubled.
    for (const char *p : {"Tessel", "VQX", "Tessel for Loom", "testpackage", "", "Hyper's"}) baseResult(o, 0, p);
    EXPECT_EQ(baseQuery(o, 4), "SELECT _tags FROM _things WHERE _status = '' AND _kind = 'object' AND _type = 'ts64' "
                               "AND _package = 'Hyper''s'");
    EXPECT_EQ(baseQuery(o, 5), "<null>");
    // The tags of both rows are merged without regard to case, capitalised and sorted: "timing"
    // and "Timing" become one "Timing", "math" joins "Math". The package's own name and "Weft
    // stuff" are left out.
    baseResult(o, 1, "timing,Tessel,Math,Weft stuff");
    baseResult(o, 1, "math,Timing");
    // The package name is cut from the front of a tag, so "VQX Filters" becomes "Filters". A tag
    // that is only the package name, and "Tessel thing", give nothing.
    baseResult(o, 2, "VQX Filters,Tessel thing,VQX");
    baseResult(o, 3, "Devices,Audio");
    object_method(o, gensym("finalize"));
    EXPECT_EQ(baseQuery(o, 0), "<null>");
    t_dictionary *tabs = tabsOf(o);
    EXPECT_EQ(tabLabels(tabs), (std::vector<std::string>{"All", "Tessel", "VQX", "Tessel for Loom", "Hyper's"}));
    EXPECT_EQ(subcategories(tabs, 1), (std::vector<std::string>{"All", "Math", "Timing"}));
    EXPECT_EQ(subcategories(tabs, 2), (std::vector<std::string>{"All", "Filters"}));
    EXPECT_EQ(subcategories(tabs, 3), std::vector<std::string>{"All"});
    object_free(tabs);
    int32_t count = -1;
    object_method(o, gensym("submenucount"), (void *)1, &count);
    // "All" is not counted: the Tessel tab lists "All", "Math" and "Timing" and answers 2, while
    // the first tab has none.
    EXPECT_EQ(count, 2);
    object_method(o, gensym("submenucount"), (void *)0, &count);
    EXPECT_EQ(count, 0);

    // A lower-case tag is searched for as its capitalised text.
    t_dictionary *extra = extraFor(o, 1, 2);
    EXPECT_EQ(dictSymbolOf(extra, "subcategory"), "Timing");
    // A three-letter text is looked for at the start of a name and anywhere inside it. The shorter
    // "ab" below is matched inside a name only after a dot.
    EXPECT_EQ(ownerQuery(o, "abc", extra),
              std::string("SELECT _name FROM _things WHERE _kind = 'object' AND _type = 'ts64' AND _status = '' "
                          "AND _package='Tessel' AND ( _name LIKE 'abc%' OR _name LIKE '%abc%' ) AND (_tags LIKE "
                          "'Timing%' OR _tags LIKE '%,Timing%') ") +
                  kMathClause + " ORDER BY _name");
    object_free(extra);
    // A package of a quote, a two-letter search after a dot, operators shown.
    object_attr_setlong(o, gensym("operators"), 1);
    // Tab 4 is "Hyper's" and subcategory 0 is "All", so there is a package clause but no tag
    // clause. The blanks left by the missing clauses are part of the expected text.
    extra = extraFor(o, 4, 0);
    EXPECT_EQ(ownerQuery(o, "ab", extra), "SELECT _name FROM _things WHERE _kind = 'object' AND _type = 'ts64' AND "
                                          "_status = '' AND _package='Hyper''s' AND ( _name LIKE 'ab%' OR _name LIKE "
                                          "'%.ab%' )   ORDER BY _name");
    object_free(extra);
    // Set back before the next query, which expects the math clause again.
    object_attr_setlong(o, gensym("operators"), 0);
    // A subcategory its package does not have gives no tag clause.
    extra = dict("@category VQX @subcategory Timing");
    EXPECT_EQ(ownerQuery(o, "", extra), std::string("SELECT _name FROM _things WHERE _kind = 'object' AND _type = "
                                                    "'ts64' AND _status = '' AND _package='VQX'   ") +
                                            kMathClause + " ORDER BY _name");
    object_free(extra);
}

TEST(ObjectsOwner, DetailsHelpAndReference) {
    t_object *o = objects("details");
    t_dictionary *entry = dict("@filename metro");
    char *text = nullptr;
    char free = 1;
    object_method(o, gensym("makedetails"), entry, &text, &free);
    // The entry has only a name, so the details end after the dash.
    EXPECT_STREQ(text, "<b>metro</b> - ");
    object_free(entry);
    ConsoleCapture console;
    t_atom rv;
    // Help is called without arguments and after the entry was freed, so the owner has to have
    // kept the name from makedetails.
    object_method_typed(o, gensym("help"), 0, nullptr, &rv);
    EXPECT_TRUE(console.mentions("metro"));
}

// Objects added to a category through the global object make a tab of it.
TEST(ObjectsOwner, CategoriesOfAddedObjectsAreTabs) {
    FileDatabase files;
    ASSERT_TRUE(files.ready());
    for (const char *name : {"plus", "minus", "it's"})
        files.add({{"_name", name}, {"_kind", "object"}, {"_type", "ts64"}, {"_package", "Tessel"}, {"_tags", ""}});
    // The object comes first, then its category. "minus" is in the database but not added, so it
    // must be missing from the category's rows.
    toTessel("addobjecttocategory", {"plus", "Favourite Things"});
    toTessel("addobjecttocategory", {"it's", "Favourite Things"});
    t_object *o = objects("added");
    ModelClient client;
    // Lets the model run the owner's base queries over the database. It must come before tabsOf,
    // which lists only what those queries found.
    object_method(client.model(), gensym("basequery"), gensym("browser_objects"), gensym("added"));
    t_dictionary *tabs = tabsOf(o);
    std::vector<std::string> labels = tabLabels(tabs);
    object_free(tabs);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[1], "Tessel");
    EXPECT_EQ(labels[2], "Favourite Things");
    t_dictionary *extra = extraFor(o, 2, 0);
    // The category is searched by a list of names in place of the package clause, in the order
    // they were added and with quotes doubled. The rows still come back sorted by name, "it's"
    // before "plus".
    EXPECT_EQ(ownerQuery(o, "", extra), std::string("SELECT _name FROM _things WHERE _kind = 'object' AND _type = "
                                                    "'ts64' AND _status = '' AND _name IN ('plus', 'it''s')   ") +
                                            kMathClause + " ORDER BY _name");
    EXPECT_EQ(valuesOf(client.run(gensym("browser_objects"), "", extra, "added"), "displayname"),
              (std::vector<std::string>{"it's", "plus"}));
}

// Math operators are left out unless the option shows them, whether their
// tag comes first or after a comma.
TEST(ObjectsOwner, MathOperatorsThroughTheModel) {
    FileDatabase files;
    ASSERT_TRUE(files.ready());
    struct Object {
        // The math clause drops "plus" by its first tag, "sin" by the "Operator" after a comma,
        // and "mathsy" because "Mathematics" begins with "Math". Only "metro" is left.
        const char *name, *tags;
    } rows[] = {{"plus", "Math"}, {"sin", "Waves,Operator"}, {"metro", "Timing"}, {"mathsy", "Timing,Mathematics"}};
    for (const Object &r : rows)
        files.add({{"_name", r.name}, {"_kind", "object"}, {"_type", "ts64"}, {"_package", "Tessel"}, {"_tags", r.tags}});
    ModelClient client;
    EXPECT_EQ(valuesOf(client.run(gensym("browser_objects"), "", nullptr, "math"), "displayname"),
              std::vector<std::string>{"metro"});
    // The owner is fetched with the namespace of the model's queries, so the next run sees the
    // option.
    object_attr_setlong(objects("math"), gensym("operators"), 1);
    EXPECT_EQ(valuesOf(client.run(gensym("browser_objects"), "", nullptr, "math"), "displayname"),
              (std::vector<std::string>{"mathsy", "metro", "plus", "sin"}));
}

// A tag holding a quote stays one value of its LIKE patterns, found only
// for the objects it tags; the tabs handed out are the caller's to free,
// asked for again as often as wanted.
TEST(ObjectsOwner, ATagWithAQuoteIsSearchedForAsItself) {
    FileDatabase files;
    ASSERT_TRUE(files.ready());
    struct Object {
        // Together these tags give five subcategories: the two spellings of "o'clock" become one
        // and "x" is capitalised. "Oxclock" is there to show that the quote is really compared and
        // not dropped.
        const char *name, *tags;
    } rows[] = {{"clock", "o'clock"}, {"oxclock", "Oxclock"}, {"other", "O'clocks,x"}, {"trick", "Timing,O'clock"}};
    for (const Object &r : rows)
        files.add({{"_name", r.name}, {"_kind", "object"}, {"_type", "ts64"}, {"_package", "Tessel"}, {"_tags", r.tags}});
    ModelClient client;
    object_method(client.model(), gensym("basequery"), gensym("browser_objects"), gensym("tag-quote"));
    t_object *o = objects("tag-quote");
    for (int twice = 0; twice < 2; ++twice) {
        t_dictionary *tabs = tabsOf(o);
        EXPECT_EQ(subcategories(tabs, 1),
                  (std::vector<std::string>{"All", "O'clock", "O'clocks", "Oxclock", "Timing", "X"}));
        object_free(tabs);
    }
    // Subcategory 1 is the first after "All", here "O'clock". The search for it also finds
    // "clock", whose tag is written in lower case, and "trick", where the tag follows a comma, but
    // not "oxclock".
    t_dictionary *extra = extraFor(o, 1, 1);
    EXPECT_EQ(dictSymbolOf(extra, "subcategory"), "O'clock");
    EXPECT_NE(ownerQuery(o, "", extra).find("AND (_tags LIKE 'O''clock%' OR _tags LIKE '%,O''clock%')"),
              std::string::npos);
    // "O'clocks" begins with the tag too: LIKE is a prefix match.
    EXPECT_EQ(valuesOf(client.run(gensym("browser_objects"), "", extra, "tag-quote"), "displayname"),
              (std::vector<std::string>{"clock", "other", "trick"}));
}
