// The simple members of the owner family, found by category as the model
// finds them and driven through their direct-call messages: clipping owners
// with folder tabs, code-generation file and operator owners, and the
// plug-in owner; their query texts exactly, and their rows through the
// model over a filled database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_support.h"
#include "support/console_capture.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

// Owners are found by category and namespace together. Tests that gather tabs pass a namespace of
// their own, so that folders fed in one test do not show up in another.
t_object *owner(const char *category, const char *ns = "box") { return categoryowner_get(gensym(category), gensym(ns)); }

std::string baseQuery(t_object *o, long index) {
    char *sql = nullptr;
    object_method(o, gensym("basequery"), (void *)index, &sql);
    // A null query is how an owner says it has no base query at this index, and it is turned into
    // a text that can be compared.
    return sql ? sql : "<null>";
}

// The row is taken by value because the message wants a writable array of C strings. The array
// lives only until this call returns.
void baseResult(t_object *o, long index, std::vector<const char *> row) {
    object_method(o, gensym("baseresult"), (void *)index, (void *)0, (void *)long(row.size()), row.data());
}

std::vector<std::string> tabsOf(t_object *o) {
    t_dictionary *tabs = nullptr;
    object_method(o, gensym("filtertab"), &tabs);
    // The labels are copied into strings before the dictionary is freed, since the caller of
    // "filtertab" has to free what it receives.
    std::vector<std::string> labels = tabLabels(tabs);
    if (tabs) object_free(tabs);
    return labels;
}

std::string extraCategory(t_object *o, long tab) {
    t_dictionary *extra = nullptr;
    object_method(o, gensym("ouc_dictionary"), (void *)tab, (void *)0, &extra);
    t_symbol *s = nullptr;
    std::string out = dictionary_getsym(extra, gensym("category"), &s) == 0 ? s->s_name : "<none>";
    object_free(extra);
    return out;
}

// The owner's filter of one row: display text and kind, or "skipped".
struct Filtered {
    std::string display, kind, description;
    bool skipped = false;
};
// Sends one row through "filter" and gathers its four outputs. Outputs the owner leaves null
// become empty strings, so a test can compare them without checking for null first.
Filtered filterRow(t_object *o, std::vector<const char *> row, t_dictionary *extra = nullptr) {
    Filtered f;
    char *display = nullptr;
    long skip = 0;
    t_object *info = nullptr;
    t_symbol *kind = nullptr;
    object_method(o, gensym("filter"), (void *)0, (void *)long(row.size()), row.data(), extra, &display, &skip,
                  &info, &kind);
    f.skipped = skip != 0;
    f.display = display ? display : "";
    f.kind = kind ? kind->s_name : "";
    if (info) {
        const char *d = nullptr;
        // The string belongs to the info dictionary, so it is copied into the result before that
        // dictionary is freed.
        if (dictionary_getstring(reinterpret_cast<t_dictionary *>(info), gensym("description"), &d) == 0) f.description = d;
        object_free(info);
    }
    return f;
}

std::string details(t_object *o, t_dictionary *entry) {
    char *text = nullptr;
    // Starts at 1 so that the check below proves the owner wrote 0 itself. The text is then only
    // read here, not freed.
    char free = 1;
    object_method(o, gensym("makedetails"), entry, &text, &free);
    EXPECT_EQ(free, 0);
    return text ? text : "<null>";
}

} // namespace

TEST(SimpleOwners, HeadValuesOfTheFamily) {
    struct Case {
        const char *category, *label, *description, *omnistring;
        long rowheight, detailsheight;
    } cases[] = {
        {"browselumo", "Lumo", "Lumo files", "package:lumo", 20, 60},
        {"browsevorlix", "Vorlix", "vorlix", "package:vorlix", 20, 60},
        {"browsekytdsp", "Kyt DSP", "Kyt DSP files", "kind:kytdsp", 20, 40},
        {"browsekytwft", "Kyt Weft", "Kyt Weft files", "kind:kytwft", 20, 40},
        {"browsekytop_dsp", "Operators", "Kyt DSP Operators", "", 20, 40},
        {"browsekytop_wft", "Operators", "Kyt Weft Operators", "", 20, 40},
        {"browser_plugin", "Plug-ins", "Plug-in files", "kind:audioplugin", 20, 40},
    };
    for (const Case &c : cases) {
        t_object *o = owner(c.category);
        // A missing owner ends the test here, because the attribute reads below would otherwise
        // work on a null object.
        ASSERT_NE(o, nullptr) << c.category;
        EXPECT_EQ(object_attr_getsym(o, gensym("label")), gensym(c.label));
        EXPECT_EQ(object_attr_getsym(o, gensym("description")), gensym(c.description));
        EXPECT_EQ(object_attr_getsym(o, gensym("omnistring")), gensym(c.omnistring));
        EXPECT_EQ(object_attr_getlong(o, gensym("rowheight")), c.rowheight);
        EXPECT_EQ(object_attr_getlong(o, gensym("detailsheight")), c.detailsheight);
    }
    EXPECT_EQ(object_attr_getsym(owner("browselumo"), gensym("prefix")), gensym(".lu"));
    EXPECT_EQ(object_attr_getlong(owner("browselumo"), gensym("multiselect")), 1);
    EXPECT_EQ(object_attr_getsym(owner("browsevorlix"), gensym("kind")), gensym("patcher"));
}

TEST(SimpleOwners, ClippingOwnersGatherFolderTabs) {
    t_object *lumo = owner("browselumo", "clip-tabs");
    EXPECT_EQ(baseQuery(lumo, 0), "SELECT _path FROM _things WHERE _status = '' AND _kind IS 'clipping' AND _package = "
                                  "'Lumo' AND _filename LIKE 'lu.%'");
    // There is a single base query, and the null answer at index 1 tells the caller to stop
    // asking.
    EXPECT_EQ(baseQuery(lumo, 1), "<null>");
    EXPECT_EQ(baseQuery(owner("browsevorlix", "clip-tabs"), 0),
              "SELECT _path FROM _things WHERE _status = '' AND  _kind IS 'clipping' AND _package = 'vorlix'");
    // A tab is named after the last part of the path. "/lumo/clips/Synths" and "/other/Synths"
    // both give "Synths", which is kept once, and "no slash" gives no tab at all.
    for (const char *folder : {"/lumo/clips/Synths", "/lumo/Basses", "/other/Synths", "no slash", "/lumo/Arp's"})
        baseResult(lumo, 0, {folder});
    EXPECT_TRUE(tabsOf(lumo) == std::vector<std::string>{"All"}); // before finalize
    // Finalizing turns the gathered folders into sorted tabs. From then on the owner offers no
    // base query, so the rows are not collected a second time.
    object_method(lumo, gensym("finalize"));
    EXPECT_EQ(tabsOf(lumo), (std::vector<std::string>{"All", "Arp's", "Basses", "Synths"}));
    for (long i : {0L, 1L, 2L}) EXPECT_EQ(baseQuery(lumo, i), "<null>");
    EXPECT_EQ(extraCategory(lumo, 0), "<none>");
    EXPECT_EQ(extraCategory(lumo, 1), "Arp's");

    // The quote in the folder name has to be doubled to stay inside the SQL literal, so "Arp's"
    // becomes 'Arp''s'. The typed text is matched against the file name, and the category against
    // the path, each at the start or anywhere inside.
    t_dictionary *extra = dict("@category \"Arp's\"");
    EXPECT_EQ(ownerQuery(lumo, "bass", extra),
              "SELECT _filename, _text FROM _things WHERE _status = '' AND _kind IS 'clipping' AND _package = 'Lumo' "
              "AND ( _filename LIKE 'bass%' OR _filename LIKE '%bass%' ) AND (_path LIKE 'Arp''s%' OR _path LIKE "
              "'%Arp''s%') ORDER BY _filename ASC");
    object_free(extra);
    // Without text or category both clauses are empty and only their separating spaces remain,
    // hence the three spaces before ORDER BY. The expected text is compared exactly, so a change
    // of spacing in the owner fails here.
    EXPECT_EQ(ownerQuery(owner("browsevorlix", "clip-tabs"), ""),
              "SELECT _filename, _text FROM _things WHERE _status = '' AND _kind IS 'clipping' AND _package = "
              "'vorlix'   ORDER BY _filename");
}

TEST(SimpleOwners, ClippingRowsAndDetails) {
    t_object *lumo = owner("browselumo");
    // The display name loses the leading "lu." and the ".tesselpat" ending. The description is the
    // part between the two "##" marks with its outer spaces removed: " A warm pad " becomes "A
    // warm pad".
    Filtered f = filterRow(lumo, {"lu.warm pad.tesselpat", "tags ## A warm pad ## x"});
    EXPECT_FALSE(f.skipped);
    EXPECT_EQ(f.display, "warm pad");
    EXPECT_EQ(f.kind, "clipping");
    EXPECT_EQ(f.description, "A warm pad");
    // A name without the "lu." start is no Lumo clipping and is skipped, even if the query let it
    // through.
    EXPECT_TRUE(filterRow(lumo, {"warm.tesselpat", ""}).skipped);
    // The name is cut from ".tesselpat" on, so the ".bak" after it goes too. The null second
    // column shows that a row without text is accepted.
    EXPECT_EQ(filterRow(owner("browsevorlix"), {"glow.tesselpat.bak", nullptr}).display, "glow");

    t_dictionary *entry = dict("@filename lu.pad.tesselpat");
    // Without metadata both owners fall back to the file name, Lumo with the full name and a line
    // break, Vorlix with the name cut before ".tesselpat".
    EXPECT_EQ(details(lumo, entry), "<b>lu.pad.tesselpat</b><br />");
    EXPECT_EQ(details(owner("browsevorlix"), entry), "<b>lu.pad</b>");
    t_dictionary *meta = dictionary_new();
    dictionary_appendstring(meta, gensym("description"), "soft");
    // The entry takes over the metadata dictionary, so freeing the entry at the end frees both.
    dictionary_appenddictionary(entry, gensym("metadata"), reinterpret_cast<t_object *>(meta));
    // With a description Lumo shows it alone, while Vorlix puts it after the name.
    EXPECT_EQ(details(lumo, entry), "soft");
    EXPECT_EQ(details(owner("browsevorlix"), entry), "<b>lu.pad</b> - soft");
    object_free(entry);
}

TEST(SimpleOwners, CodeGenerationFileOwners) {
    // With no text the file name clause is empty, which leaves two spaces before the status
    // clause. With "ab" it becomes a match on the start of the name only.
    EXPECT_EQ(ownerQuery(owner("browsekytdsp"), ""),
              "SELECT _filename FROM _things WHERE _kind IS 'kytdsp'  AND _status = '' ORDER BY _filename");
    EXPECT_EQ(ownerQuery(owner("browsekytwft"), "ab"),
              "SELECT _filename FROM _things WHERE _kind IS 'kytwft' AND _filename LIKE 'ab%' AND _status = '' ORDER BY "
              "_filename");
    EXPECT_EQ(baseQuery(owner("browsekytdsp"), 0), "<null>");
    EXPECT_EQ(tabsOf(owner("browsekytdsp")), std::vector<std::string>{"All"});
    // Only the last ending is removed: "osc.saw.kytdsp" keeps the dot inside its name.
    Filtered f = filterRow(owner("browsekytdsp"), {"osc.saw.kytdsp"});
    EXPECT_EQ(f.display, "osc.saw");
    EXPECT_EQ(f.kind, "kytdsp");
}

namespace {

// Operator classes of the namespace "dsp.kyt", and its operator dictionary.
void registerOperators() {
    // Registered classes stay for the whole process, so a second call must not register the same
    // names again.
    static bool done = false;
    if (done) return;
    done = true;
    // The names are deliberately out of order, so the sorted rows expected below cannot come from
    // the order of registration. "newobj" is registered too but must not be listed.
    for (const char *name : {"sin", "newobj", "saw", "sample", "cos", "noise.pink"}) {
        t_class *c = class_new(name, nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_register(gensym("dsp.kyt"), c);
    }
}

// The operator owner finds its categories through the object bound to the symbol "dsp.kyt". This
// type makes that binding for as long as it is in scope.
struct BoundDictionary {
    t_dictionary *d = dictionary_new();
    BoundDictionary() {
        t_dictionary *waves = dictionary_new();
        for (const char *n : {"saw", "sin"}) dictionary_appendlong(waves, gensym(n), 1);
        dictionary_appenddictionary(d, gensym("Waves"), reinterpret_cast<t_object *>(waves));
        // An empty category still gets its tab.
        dictionary_appenddictionary(d, gensym("Noise"), reinterpret_cast<t_object *>(dictionary_new()));
        gensym("dsp.kyt")->s_thing = d;
    }
    ~BoundDictionary() {
        // The symbol is unbound before the dictionary is freed, so it never points at a freed
        // object.
        gensym("dsp.kyt")->s_thing = nullptr;
        object_free(d);
    }
};

std::vector<std::string> operatorRows(t_object *o, const char *text, const char *category) {
    t_dictionary *extra = dictionary_new();
    if (*category) dictionary_appendsym(extra, gensym("category"), gensym(category));
    // The returned text is ignored, since these rows are read back through "results" and
    // "nthresult". The extra dictionary is freed before that, so the owner has to have finished
    // with it when the query returns.
    ownerQuery(o, text, extra);
    object_free(extra);
    // Starting at -1 means the loop does not run if the owner never writes a row count.
    long rows = -1, columns = 0;
    object_method(o, gensym("results"), &rows, &columns);
    std::vector<std::string> out;
    for (long i = 0; i < rows; ++i) {
        char *row[1] = {nullptr};
        object_method(o, gensym("nthresult"), (void *)i, row);
        out.emplace_back(row[0] ? row[0] : "<null>");
    }
    return out;
}

} // namespace

TEST(SimpleOwners, OperatorOwnersListTheNamespacesClasses) {
    registerOperators();
    t_object *ops = owner("browsekytop_dsp", "operators");
    object_method(ops, gensym("finalize"));
    {
        // Nothing is bound to the symbol yet, so the query lists no rows, warns on the console and
        // leaves just the "All" tab.
        ConsoleCapture console;
        EXPECT_TRUE(operatorRows(ops, "", "").empty());
        EXPECT_TRUE(console.mentions("kytop_dsp can't get operator dictionary"));
        EXPECT_EQ(tabsOf(ops), std::vector<std::string>{"All"});
    }
    // The binding lasts from here to the end of the test, and the owner picks it up without being
    // finalized again.
    BoundDictionary bound;
    EXPECT_EQ(operatorRows(ops, "", ""),
              (std::vector<std::string>{"cos", "noise.pink", "sample", "saw", "sin"}));
    EXPECT_EQ(operatorRows(ops, "", "Waves"), (std::vector<std::string>{"saw", "sin"}));
    EXPECT_EQ(operatorRows(ops, "", "Filters"), operatorRows(ops, "", "")); // not held: the full list
    // Short text matches only the start of a name: "in" does not find "sin", while "sa" finds
    // "sample" and "saw". Three letters also match inside a name, so "ink" finds "noise.pink".
    EXPECT_EQ(operatorRows(ops, "in", ""), std::vector<std::string>{});
    EXPECT_EQ(operatorRows(ops, "sa", ""), (std::vector<std::string>{"sample", "saw"}));
    EXPECT_EQ(operatorRows(ops, "ink", ""), std::vector<std::string>{"noise.pink"});
    EXPECT_EQ(tabsOf(ops), (std::vector<std::string>{"All", "Waves", "Noise"})); // stored order
    EXPECT_EQ(extraCategory(ops, 2), "Noise");
    // For display the name is cut at its dot, so "noise.pink" shows as "noise", though the row
    // itself keeps the full name.
    EXPECT_EQ(filterRow(ops, {"noise.pink"}).display, "noise");
    EXPECT_EQ(filterRow(ops, {"noise.pink"}).kind, "object");
}

TEST(SimpleOwners, PluginOwnerTabsTypeClauseAndEscapedDetails) {
    t_object *plugins = owner("browser_plugin", "plugins");
    EXPECT_EQ(baseQuery(plugins, 0), "SELECT _filename, _kind, _type, _typedesc FROM _things WHERE (_kind IS "
                                     "'audioplugin' OR _kind IS 'tesselforloom') AND _status = '' ");
    // The tabs come from the fourth column, the type description. "VST 3" arrives twice and gives
    // one tab, and "LV2" sorts before it although it came second.
    baseResult(plugins, 0, {"a.vst3", "audioplugin", "VST3", "VST 3"});
    baseResult(plugins, 0, {"b.so", "audioplugin", "LV2", "LV2"});
    baseResult(plugins, 0, {"c.vst3", "audioplugin", "VST3", "VST 3"});
    object_method(plugins, gensym("finalize"));
    EXPECT_EQ(baseQuery(plugins, 0), "<null>");
    EXPECT_EQ(tabsOf(plugins), (std::vector<std::string>{"All", "LV2", "VST 3"}));
    // As with folder names, the quote in the category is doubled, so "it's" is compared as
    // 'it''s'.
    t_dictionary *extra = dict("@category \"it's\"");
    EXPECT_EQ(ownerQuery(plugins, "", extra),
              "SELECT _filename, _kind, _typedesc FROM _things WHERE (_kind IS 'audioplugin' OR _filename LIKE "
              "'%.atsd')  AND _typedesc IS 'it''s' AND _status = '' ORDER BY _filename");
    object_free(extra);
    // This row has three columns in the order of the search query above, which leaves out the
    // _type column that the base query also selects.
    Filtered f = filterRow(plugins, {"Reverb.vst3", "audioplugin", "VST 3"});
    EXPECT_EQ(f.display, "Reverb");
    EXPECT_EQ(f.kind, "audioplugin");
    t_dictionary *entry = dictionary_new();
    // The details are markup, so "<", ">" and "&" in a file name are written as the character
    // codes 60, 62 and 38. The ampersands of those codes are not escaped a second time.
    dictionary_appendsym(entry, gensym("filename"), gensym("a<b>&c.vst3"));
    EXPECT_EQ(details(plugins, entry), "<b>a&#0060;b&#0062;&#0038;c.vst3</b><br />");
    object_free(entry);
}

// Through the model: the base queries run over the database, the tabs come
// from their rows, and a folder tab whose name holds "_" selects only it.
TEST(SimpleOwners, ClippingsThroughTheModelAndTheDatabase) {
    FileDatabase files;
    ASSERT_TRUE(files.ready());
    // In a LIKE pattern "_" stands for any one character, so an unescaped "my_pads" would also
    // match "myXpads". The second row is there to catch that, and the third has the right folder
    // but not the "lu." start.
    const ThingRow rows[] = {
        {{"_filename", "lu.pad.tesselpat"}, {"_path", "/p/Lumo/my_pads"}, {"_text", "## Soft ##"}},
        {{"_filename", "lu.lead.tesselpat"}, {"_path", "/p/Lumo/myXpads"}},
        {{"_filename", "readme.tesselpat"}, {"_path", "/p/Lumo/my_pads"}},
    };
    for (const ThingRow &r : rows) {
        ThingRow row = r;
        row["_kind"] = "clipping";
        row["_package"] = "Lumo";
        files.add(row);
    }
    ModelClient client;
    // The model runs the base query and finalizes the owner itself, which is why the tabs are
    // complete without a finalize message here.
    object_method(client.model(), gensym("basequery"), gensym("browselumo"), gensym("through-model"));
    t_object *lumo = owner("browselumo", "through-model");
    EXPECT_EQ(tabsOf(lumo), (std::vector<std::string>{"All", "myXpads", "my_pads"}));
    t_dictionary *extra = nullptr;
    // Tab 2 is "my_pads": "All" is 0, and "myXpads" comes first because "X" (88) sorts before "_"
    // (95).
    object_method(lumo, gensym("ouc_dictionary"), (void *)2, (void *)0, &extra);
    t_dictionary *results = client.run(gensym("browselumo"), "", extra, "through-model");
    EXPECT_EQ(valuesOf(results, "displayname"), std::vector<std::string>{"pad"}); // readme has no "lu."
    // The entry is indexed below, so an empty result has to end the test here.
    ASSERT_EQ(entriesOf(results).size(), 1u);
    t_object *meta = nullptr;
    ASSERT_EQ(dictionary_getdictionary(entriesOf(results)[0], gensym("metadata"), &meta), 0);
    const char *description = nullptr;
    dictionary_getstring(reinterpret_cast<t_dictionary *>(meta), gensym("description"), &description);
    EXPECT_STREQ(description, "Soft");
}
