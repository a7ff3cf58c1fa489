// The loaders of files users did not write, run with each of their
// allocations failing in turn: a patcher from its JSON text, a patcher from
// a container, a 200-box patcher file, a nested JSON document, a binbuf
// file written and read back, and the preference file. Each run must give
// the whole result or none with an error, free everything it made, lose
// no file and leave the runtime working.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_sweep.h"
#include "files/fourcc.h"
#include "support/atom_text.h"
#include "support/json_text.h"
#include "support/temp_folder.h"
#include "tessel/files/container.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/app/preferences.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/json.h"

using namespace tessel::test;
using tessel::kernel::FailureMode;

namespace {

std::string contentsOf(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

t_pathid folderOf(const std::string &dir) {
    t_pathid path = 0;
    char name[MAX_PATH_CHARS] = {};
    path_frompathname(dir.c_str(), &path, name);
    return path;
}

// The patcher as it would be saved.
std::string savedForm(t_object *patcher) {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(patcher, d);
    std::string text = jsonOf(d);
    object_free(d);
    return text;
}

// The patcher's boxes (class, id, object class, place) and cords, a line
// each: what a load makes, taken without the saved form's work.
std::string structureOf(t_object *patcher) {
    std::ostringstream out;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        t_object *o = jbox_get_object(b);
        out << "box " << jbox_get_tesselclass(b)->s_name << " " << jbox_get_id(b)->s_name << " "
            << (o ? object_classname(o)->s_name : "-") << " " << r.x << " " << r.y << " " << r.width << " "
            << r.height << "\n";
    }
    for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l)) {
        t_object *from = jpatchline_get_box1(l), *to = jpatchline_get_box2(l);
        out << "cord " << (from ? jbox_get_id(from)->s_name : "-") << " " << jpatchline_get_outletnum(l) << " "
            << (to ? jbox_get_id(to)->s_name : "-") << " " << jpatchline_get_inletnum(l) << "\n";
    }
    return out.str();
}

// The clean run's results, recorded by the first run, as each check sees them.
struct Expected {
    std::string whole, structure;
};

// What a patcher load gave: the whole patcher (equal to the clean run's, as
// the check asks) or nothing.
RunOutcome patcherOutcome(t_object *patcher, Expected &expected, Check check) {
    RunOutcome o;
    allocationsPause();
    if (!patcher) {
        o.refused = true;
        return o;
    }
    bool whole = check == Check::Whole;
    std::string seen = whole ? savedForm(patcher) : structureOf(patcher);
    std::string &wanted = whole ? expected.whole : expected.structure;
    if (expected.structure.empty()) expected.structure = structureOf(patcher); // the first run's
    object_free(patcher);
    if (wanted.empty()) wanted = seen;
    o.complete = seen == wanted;
    if (!o.complete) o.detail = "the patcher differs from the clean load";
    return o;
}

// ---- the scenarios ----

Scenario patcherFromText() {
    static std::string text = contentsOf(std::string(TESSEL_SAMPLE_DIR) + "/main.tesselpat");
    static Expected expected;
    return {"the sample's main patcher from its JSON text", [](Check check) {
                t_object *p = jpatcher_load_frombuffer("main.tesselpat", folderOf(TESSEL_SAMPLE_DIR), text.c_str(),
                                                       t_atom_long(text.size()), 0, nullptr);
                return patcherOutcome(p, expected, check);
            }};
}

Scenario patcherFromContainer() {
    static Expected expected;
    // The plug-ins bring libTesselAPI in; it must stay mapped once they are
    // unloaded at quit, or the blocks its start-up made and still holds
    // would look lost to the leak check at exit.
    static void *api = [] {
        void *h = dlopen(TESSEL_API_LIBRARY, RTLD_NOW | RTLD_NODELETE);
        if (h) dlclose(h);
        return h;
    }();
    (void)api;
    return {"the sample container's main patcher", [](Check check) {
                t_xpcoll *x = xpcoll_open("TesselRT.tsf", folderOf(TESSEL_SAMPLE_CONTAINER_DIR), tessel::files::fourcc("ts@c"), 0, 0,
                                          nullptr);
                if (!x) {
                    RunOutcome o;
                    o.refused = true;
                    return o;
                }
                xpcoll_reference(x);
                t_object *p = fileload("main.tesselpat", xpcoll_getvol(x));
                RunOutcome o = patcherOutcome(p, expected, check);
                xpcoll_dereference(x);
                return o;
            }};
}

// 200 object boxes of ten builtin classes, each joined to the next.
std::string bigPatcherText() {
    const char *texts[] = {"t b b", "pack 0 0", "route a b", "gate 2", "select 1",
                           "print big", "change", "swap", "unpack 0 0", "int 3"};
    std::string boxes, lines;
    for (int i = 0; i < 200; ++i) {
        if (i) boxes += ", ";
        boxes += "{\"box\": {\"id\": \"obj-" + std::to_string(i + 1) +
                 "\", \"tesselclass\": \"newobj\", \"text\": \"" + texts[i % 10] + "\", \"patching_rect\": [" +
                 std::to_string(20 + (i % 10) * 90) + ".0, " + std::to_string(20 + (i / 10) * 30) +
                 ".0, 80.0, 22.0], \"numinlets\": 2, \"numoutlets\": 2}}";
        if (i) {
            if (i > 1) lines += ", ";
            lines += "{\"patchline\": {\"source\": [\"obj-" + std::to_string(i) + "\", 0], \"destination\": [\"obj-" +
                     std::to_string(i + 1) + "\", 0]}}";
        }
    }
    return "{\"patcher\": {\"fileversion\": 1, \"rect\": [0.0, 0.0, 1000.0, 700.0], \"boxes\": [" + boxes +
           "], \"lines\": [" + lines + "]}}";
}

Scenario bigPatcherFile(const TempFolder &folder) {
    static Expected expected;
    folder.write("big.tesselpat", bigPatcherText());
    static t_pathid path;
    path = folderOf(folder.path().string());
    return {"a 200-box patcher file",
            [](Check check) { return patcherOutcome(fileload("big.tesselpat", path), expected, check); }};
}

// Dictionaries in arrays in dictionaries, with every kind of value.
std::string nestedJsonText() {
    std::string items;
    for (int i = 0; i < 12; ++i) {
        if (i) items += ", ";
        items += "{\"name\": \"item " + std::to_string(i) + "\", \"n\": " + std::to_string(i) +
                 ", \"x\": " + std::to_string(i) + ".25, \"on\": true, \"none\": null, \"tags\": [\"a\", \"b\", " +
                 std::to_string(i) + "], \"inner\": {\"deep\": {\"list\": [1, [2, [3, {\"k\": \"v\"}]]]}}}";
    }
    return "{\"title\": \"nested\", \"items\": [" + items + "], \"empty\": {}, \"blank\": [], \"text\": \"caf\\u00e9\"}";
}

Scenario nestedJson() {
    static std::string text = nestedJsonText();
    static std::string expected;
    return {"a JSON document of nested dictionaries and arrays", [](Check) {
                RunOutcome o;
                t_jsonreader *r = jsonreader_new();
                if (!r) {
                    o.refused = o.errorTold = true;
                    allocationsPause();
                    return o;
                }
                t_atom result;
                atom_setlong(&result, 0);
                t_max_err err = jsonreader_parse(r, text.c_str(), t_atom_long(text.size()), &result);
                allocationsPause();
                if (err != KERNEL_ERR_NONE) {
                    char message[JSONREADER_ERRORSTRING_SIZE] = {};
                    jsonreader_errorstring(r, text.c_str(), message);
                    o.refused = true;
                    o.errorTold = std::string(message).find("out of memory") != std::string::npos;
                    o.detail = message;
                } else if (!atomisdictionary(&result)) {
                    o.detail = "the result is no dictionary";
                    if (atom_getobj(&result)) object_free(atom_getobj(&result));
                } else {
                    auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(&result));
                    std::string written = jsonOf(d);
                    object_free(d);
                    if (expected.empty()) expected = written;
                    o.complete = written == expected;
                    if (!o.complete) o.detail = "the dictionary differs from the clean read";
                }
                object_free(r);
                return o;
            }};
}

// The binbuf's messages as text, "" for none.
std::string binbufText(t_binbuf *b) {
    t_handle h = sysmem_newhandle(0);
    t_atom_long length = 0;
    std::string text;
    if (h && binbuf_totext(b, h, &length) == 0) text.assign(*h, size_t(length));
    sysmem_freehandle(h);
    return text;
}

t_binbuf *messages(int count, const char *word) {
    t_binbuf *b = binbuf_new();
    for (int i = 0; i < count; ++i) {
        t_atom av[4];
        atom_setsym(av, gensym(word));
        atom_setlong(av + 1, i);
        atom_setfloat(av + 2, i * 0.5);
        atom_setsym(av + 3, gensym(("line " + std::to_string(i)).c_str()));
        binbuf_append(b, gensym("set"), 4, av);
    }
    return b;
}

// Writes "new" messages over a file of "old" ones, then reads the file
// back: a failed write must leave the old file whole, and the file must
// then read back as it is.
Scenario binbufFile(const TempFolder &folder, int32_t binary) {
    static t_binbuf *oldMessages = messages(40, "old");
    static t_binbuf *newMessages = messages(40, "new");
    static std::string oldText = binbufText(oldMessages), newText = binbufText(newMessages);
    static t_pathid path;
    path = folderOf(folder.path().string());
    auto prepare = [binary] { binbuf_write(oldMessages, binary ? "messages.tsxb" : "messages.txt", path, binary); };
    auto run = [binary](Check) {
        RunOutcome o;
        const char *name = binary ? "messages.tsxb" : "messages.txt";
        bool written = binbuf_write(newMessages, name, path, binary) == 0;
        t_binbuf *back = binbuf_new();
        bool read = back && binbuf_read(back, name, path, binary) == 0;
        allocationsPause();
        o.errorTold = !back; // null is binbuf_new's answer
        std::string text = read ? binbufText(back) : std::string();
        if (back) object_free(back);
        if (written && read && text == newText) {
            o.complete = true;
        } else if (!written && read && text == oldText) {
            o.refused = true; // not written, and the old file stayed whole
        } else if (!read) {
            o.refused = true;
        } else {
            o.detail = written ? "the file reads back other than written" : "the old file was damaged";
        }
        return o;
    };
    return {binary ? "a binary binbuf file written and read back" : "a text binbuf file written and read back", run,
            prepare};
}

// ---- the preference file ----

// An object with saved attributes of three types; keys that it lacks are
// added to it as placeholders by the read.
struct Preferring {
    t_object ob;
    t_atom_long wiggle;
    double rate;
    t_symbol *font;
};

t_class *preferringClass() {
    static t_class *c = [] {
        t_class *k = class_new("oom_preferring", nullptr, nullptr, int32_t(sizeof(Preferring)), nullptr, 0);
        class_addattr(k, attr_offset_new("wiggletime", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Preferring, wiggle))));
        class_addattr(k, attr_offset_new("oom_rate", gensym("float64"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Preferring, rate))));
        class_addattr(k, attr_offset_new("oom_font", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Preferring, font))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

const char *kPreferenceKeys[] = {"wiggletime", "oom_rate", "oom_font", "oom_unknown_list", "oom_unknown_word"};

Scenario preferenceFile(const TempFolder &folder) {
    static t_pathid path;
    path = folderOf(folder.path().string());
    folder.write("tesselpreferences.tesselpref",
                 "{\r\n\t\"preferences\" : \t{\r\n\t\t\"wiggletime\" : 500,\r\n\t\t\"oom_rate\" : 2.5,\r\n"
                 "\t\t\"oom_font\" : \"Lato Heavy\",\r\n\t\t\"oom_unknown_list\" : [ 1, \"two\", 3.5 ],\r\n"
                 "\t\t\"oom_unknown_word\" : \"kept\"\r\n\t}\r\n\r\n}\r\n");
    preferringClass();
    return {"the preference file", [](Check) {
                RunOutcome o;
                auto *x = static_cast<t_object *>(object_alloc(preferringClass()));
                if (!x) {
                    o.refused = o.errorTold = true;
                    allocationsPause();
                    return o;
                }
                t_max_err err = preferences_attrs_fromfile(x, "tesselpreferences.tesselpref", "preferences", path,
                                                           nullptr, nullptr);
                allocationsPause();
                std::string values;
                for (const char *key : kPreferenceKeys) {
                    t_atom_long ac = 0;
                    t_atom *av = nullptr;
                    object_attr_getvalueof(x, gensym(key), &ac, &av);
                    values += std::string(key) + "=" + textOf(ac, av) + ";";
                    if (av) sysmem_freeptr(av);
                }
                object_free(x);
                const std::string whole =
                    "wiggletime=500;oom_rate=2.5;oom_font=\"Lato Heavy\";oom_unknown_list=1 two 3.5;oom_unknown_word=kept;";
                if (err == KERNEL_ERR_NONE) {
                    o.complete = values == whole;
                    if (!o.complete) o.detail = "read as " + values;
                } else {
                    // The read answers with its result; its caller tells the user.
                    o.refused = o.errorTold = true;
                }
                return o;
            }};
}

class LoadersOutOfMemory : public ::testing::Test {
protected:
    // Tables made on first use that a clean load does not reach, but a
    // load's error path may: the binbuf class (a patcher file read as
    // text) and the registry's "box" namespace (a box that could not be
    // made stands as a placeholder, which registers there). Made here, so
    // that a failing run does not count them as its own.
    static void SetUpTestSuite() {
        object_free(binbuf_new());
        reg_object_namespace_findorcreate(gensym("box"));
    }

    TempFolder folder_{"tessel-oom"};
};

} // namespace

TEST_F(LoadersOutOfMemory, ThePatcherFromItsJsonTextIsWholeOrRefused) {
    sweepAllocationFailures(patcherFromText(), sweepOptions(FailureMode::Once));
}

// Each run opens the container and loads its plug-ins again.
TEST_F(LoadersOutOfMemory, TheContainersMainPatcherIsWholeOrRefused) {
    sweepAllocationFailures(patcherFromContainer(), sweepOptions(FailureMode::Once));
}

// Some 22,000 allocations: every tenth fails in turn, which reaches each
// allocation of each kind of box, cord and attribute many times over while
// the sweep stays within the time a CI run on two cores (and its sanitizer
// build) can give it.
TEST_F(LoadersOutOfMemory, ABigPatcherFileIsWholeOrRefused) {
    sweepAllocationFailures(bigPatcherFile(folder_), sweepOptions(FailureMode::Once, 10));
}

TEST_F(LoadersOutOfMemory, ANestedJsonDocumentIsWholeOrRefusedAsOutOfMemory) {
    sweepAllocationFailures(nestedJson(), sweepOptions(FailureMode::Once));
}

TEST_F(LoadersOutOfMemory, ABinbufTextFileIsWrittenWholeOrNotAtAll) {
    sweepAllocationFailures(binbufFile(folder_, 0), sweepOptions(FailureMode::Once));
}

TEST_F(LoadersOutOfMemory, ABinbufFileIsWrittenWholeOrNotAtAll) {
    sweepAllocationFailures(binbufFile(folder_, 1), sweepOptions(FailureMode::Once));
}

TEST_F(LoadersOutOfMemory, ThePreferenceFileIsReadWholeOrRefused) {
    sweepAllocationFailures(preferenceFile(folder_), sweepOptions(FailureMode::Once));
}
