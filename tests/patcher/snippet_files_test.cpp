// Patchers read from snippet files: a file that says nothing of itself is a
// snippet named after the patcher, each write brings the snippet's name up
// to date, and a snippet editor that listens hears of the written snippet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher_support.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/save.h"

using namespace tessel::test;

namespace {

// Each test writes a small JSON file into a temporary folder, opens it by the type its suffix maps
// to, has the patcher write itself into a dictionary and reads "snippetinfo" there. SetUp has to
// fill folder_ and register the snippet suffix before loaded() can work.
class SnippetFiles : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        ASSERT_TRUE(dir_.made());
        char name[MAX_PATH_CHARS] = {};
        ASSERT_EQ(path_frompathname(dir_.path().c_str(), &folder_, name), 0);
        // The suffix a package gives its snippet files.
        fileformat_registertype(gensym(".tesselsnip"), gensym("tSnp"), 0, gensym("Tessel snippet"), gensym("snippet"));
    }
    // The file opened as the file type its suffix gives it.
    t_object *loaded(const char *file, const std::string &keys) {
        // The keys land right behind "fileversion", so they are either empty or begin with a
        // comma, as ", \"snippetinfo\": {...}" does.
        dir_.write(file, "{\"patcher\": {\"fileversion\": 1" + keys + ", \"boxes\": [], \"lines\": []}}");
        t_fourcc type = 0;
        // Only the suffix tells the two kinds apart: the same JSON goes in as "plain.tesselsnip"
        // and as "plain.tesselpat".
        fileformat_gettype(file, folder_, &type, nullptr, 0, 1);
        ConsoleCapture quiet;
        t_object *p = fileload_type(file, folder_, type);
        if (p) made_.push_back(p);
        return p;
    }
    // The "snippetinfo" entry the patcher writes, or null.
    static t_dictionary *written(t_object *p, t_dictionary *whole) {
        // The entry returned lies inside whole, so a caller reads it before freeing whole and does
        // not free it by itself.
        jpatcher_appendtodictionary(p, whole);
        t_object *inner = nullptr, *snippet = nullptr;
        if (dictionary_getdictionary(whole, gensym("patcher"), &inner) != 0 || !inner) return nullptr;
        if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(inner), gensym("snippetinfo"), &snippet) != 0)
            return nullptr;
        return reinterpret_cast<t_dictionary *>(snippet);
    }
    static std::string nameIn(t_dictionary *snippet) {
        t_symbol *name = nullptr;
        return snippet && dictionary_getsym(snippet, gensym("name"), &name) == 0 && name ? name->s_name : "<none>";
    }
    TempFolder dir_{"tessel-snippets"};
    t_pathid folder_ = 0;
};

// The snippet editor's stand-in, bound where the patcher looks for one.
struct Listener {
    t_object ob;
};
std::vector<std::string> heard;
t_class *listenerClass() {
    static t_class *c = [] {
        t_class *k = class_new("snippet_test_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        // The plus turns the lambda into a function pointer, which the cast to method needs.
        class_addmethod(k, reinterpret_cast<method>(+[](Listener *, t_symbol *what, t_dictionary *d) -> void * {
                            t_symbol *name = nullptr;
                            dictionary_getsym(d, gensym("name"), &name);
                            heard.push_back(std::string(what->s_name) + " " + (name ? name->s_name : ""));
                            return nullptr;
                        }),
                        "snippet_callback", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST_F(SnippetFiles, ASnippetFileWithoutItsInfoIsASnippetNamedAfterThePatcher) {
    t_object *p = loaded("plain.tesselsnip", "");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_savefiletype(p), gensym("tSnp"));
    t_dictionary *whole = dictionary_new();
    EXPECT_EQ(nameIn(written(p, whole)), "plain");
    object_free(whole);
    // The same empty patcher under the other suffix, to show that the snippet type came from the
    // file's name.
    t_object *patcher = loaded("plain.tesselpat", "");
    ASSERT_NE(patcher, nullptr);
    EXPECT_EQ(jpatcher_savefiletype(patcher), gensym("JSON")) << "a patcher file is no snippet";
}

TEST_F(SnippetFiles, AWriteBringsTheNameUpToDateAndTellsTheSnippetEditor) {
    t_object *p = loaded("fresh.tesselsnip", ", \"snippetinfo\": {\"name\": \"stale\", \"kept\": 1}");
    ASSERT_NE(p, nullptr);
    auto *listener = static_cast<t_object *>(object_alloc(listenerClass()));
    // The patcher finds its listener through this symbol, so it is bound before the write.
    gensym("##quillwort_file##")->s_thing = listener;
    heard.clear();
    t_dictionary *whole = dictionary_new();
    t_dictionary *snippet = written(p, whole);
    // Unbound before the listener is freed, so the symbol never points at a dead object.
    gensym("##quillwort_file##")->s_thing = nullptr;
    object_free(listener);
    EXPECT_EQ(nameIn(snippet), "fresh");
    t_atom_long kept = 0;
    EXPECT_EQ(dictionary_getlong(snippet, gensym("kept"), &kept), 0);
    EXPECT_EQ(kept, 1) << "the rest of the info stays";
    // Comparing the whole list also checks the count: one write gives one message, and the name in
    // it is already "fresh", not "stale".
    EXPECT_EQ(heard, std::vector<std::string>{"snippet_edited fresh"});
    object_free(whole);
}
