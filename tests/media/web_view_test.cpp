// The web view through the recording engine, playing the engine's and the
// page's part: the box's output for page calls and scheme requests, the
// answers the page gets back, the trust rule that keeps untrusted pages
// away from the runtime, and the page value conversions; and the none road,
// where no web view can be made.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/alert.h"
#include "files/path_table.h"
#include "media/web/browser_engine.h"
#include "media/web/engine_event_flags.h"
#include "media/web/jweb_class.h"
#include "media/web/page_trust.h"
#include "media/web/page_values.h"
#include "media/web/recording_engine.h"
#include "media/web/web_client.h"
#include "support/console_capture.h"
#include "support/patcher_json.h"
#include "support/temp_folder.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/browser_engine.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"

namespace {

using namespace tessel::media::web;

// An atom as the text the tests compare. Floats go through juce::String, which gives "1.5" where
// std::to_string would give "1.500000". An object shows as its class name, so its contents have to
// be checked separately.
std::string webAtomText(const t_atom &a) {
    switch (atom_gettype(&a)) {
    case ATOMTYPE_LONG: return std::to_string(atom_getlong(&a));
    case ATOMTYPE_FLOAT: return juce::String(atom_getfloat(&a)).toStdString();
    case ATOMTYPE_SYM: return atom_getsym(&a)->s_name;
    case ATOMTYPE_OBJ: return atom_getobj(&a) ? object_classname(atom_getobj(&a))->s_name : "null";
    default: return "(nothing)";
    }
}

// Joins the atoms with single spaces and gives an empty string for none. A symbol holding a space
// reads the same as two symbols.
std::string webAtomsText(long n, const t_atom *av) {
    std::string s;
    for (long i = 0; i < n; ++i) s += (i ? " " : "") + webAtomText(av[i]);
    return s;
}

// Receives the box's output, and stands as the box's `owner` for "send",
// "retval" and "addresschange".
struct WebSink {
    // The object header comes first, so that a pointer to the struct also serves as a t_object
    // pointer.
    t_object ob;
};
t_class *webSinkClass = nullptr;
// Shared by all sinks and all tests in the process, so SetUp and the loops over cases clear it
// before they listen.
std::vector<std::string> webHeard;

void *webSinkNew() { return object_alloc(webSinkClass); }
// Takes the selectors that have no method of their own, such as "title" or "tesselmessage". A
// selector without arguments is recorded bare, with no trailing space.
void webSinkAnything(WebSink *, t_symbol *s, long ac, t_atom *av) {
    webHeard.push_back(s->s_name + (ac ? " " + webAtomsText(ac, av) : std::string()));
}
void webSinkInt(WebSink *, t_atom_long n) { webHeard.push_back("int " + std::to_string(n)); }
void webSinkFloat(WebSink *, double f) { webHeard.push_back("float " + juce::String(f).toStdString()); }
void webSinkList(WebSink *, t_symbol *, long ac, t_atom *av) { webHeard.push_back("list " + webAtomsText(ac, av)); }
// Called with plain C arguments, so the count arrives pointer wide and is narrowed for
// webAtomsText.
void *webSinkSend(WebSink *, intptr_t count, t_atom *av) {
    webHeard.push_back("send " + webAtomsText(long(count), av));
    return nullptr;
}
void *webSinkRetval(WebSink *, intptr_t id, intptr_t count, t_atom *av) {
    webHeard.push_back("retval " + std::to_string(id) + " " + webAtomsText(long(count), av));
    return nullptr;
}
void *webSinkAddresschange(WebSink *) {
    webHeard.push_back("addresschange");
    return nullptr;
}

// Runs for every test but makes the class only once in the process. The pointer is set last and is
// both the guard here and what webSinkNew allocates from.
void registerWebSink() {
    if (webSinkClass) return;
    t_class *c = class_new("webtest_sink", reinterpret_cast<method>(webSinkNew), nullptr, int32_t(sizeof(WebSink)), nullptr, 0);
    class_addmethod(c, reinterpret_cast<method>(webSinkAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(webSinkInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(webSinkFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, reinterpret_cast<method>(webSinkList), "list", ATOMTYPE_GIMME, 0);
    // ATOMTYPE_CANT marks a method that takes raw C arguments and cannot be called by a typed
    // message from a patch.
    class_addmethod(c, reinterpret_cast<method>(webSinkSend), "send", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(webSinkRetval), "retval", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(webSinkAddresschange), "addresschange", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    webSinkClass = c;
}

// Stands for a patcher view headlessly: it holds the view's find master
// and hands the box no surface, as a view without the box's component.
struct WebStandInView {
    t_object ob;
    t_object *findmaster;
};
t_class *webStandInViewClass = nullptr;

// object_alloc may answer null, so findmaster is cleared only on a real object. Until a test or a
// box sets it, the view's find serves nobody.
void *webStandInViewNew() {
    auto *v = static_cast<WebStandInView *>(object_alloc(webStandInViewClass));
    if (v) v->findmaster = nullptr;
    return v;
}

void registerWebStandInView() {
    if (webStandInViewClass) return;
    t_class *c = class_new("webtest_view", reinterpret_cast<method>(webStandInViewNew), nullptr,
                           int32_t(sizeof(WebStandInView)), nullptr, 0);
    // The attribute reads and writes the struct's field directly through its offset, so a box that
    // sets "findmaster" changes what the test then reads back.
    class_addattr(c, attr_offset_new("findmaster", gensym("object"), 0, nullptr, nullptr,
                                     int32_t(offsetof(WebStandInView, findmaster))));
    class_register(gensym("nobox"), c);
    webStandInViewClass = c;
}

// Text that is not valid JSON parses to a void var rather than throwing, so a slip in a test's
// literal shows up as a missing value.
juce::var webJson(const char *text) { return juce::JSON::parse(juce::String::fromUTF8(text)); }

// A jweb box in a patcher, its outlet webHeard by a sink that is also its
// owner, and a page of a trusted folder (one the search path holds).
class WebView : public ::testing::Test {
protected:
    // Ends with one recording view showing the trusted page and an empty webHeard. The patcher is
    // never shown here, so the browser is created by hand through the client.
    void SetUp() override {
        ASSERT_TRUE(selectBrowserEngine("recording"));
        registerWebSink();
        webHeard.clear();
        ASSERT_TRUE(folder_.made());
        folder_.write("page.html", "<title>t</title>");
        // Being on the search path is what makes the folder's pages trusted. The id from the path
        // table is kept so that TearDown can take the folder off again.
        ASSERT_EQ(path_addnamed(PATHLIST_SEARCH, folder_.path().c_str(), 0), 0);
        pathid_ = tessel::files::pathTableAdd(folder_.path().string());
        trusted_ = "file://" + folder_.file("page.html");
        patcher_ = tessel::test::patcherOfJsonText(
            R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [], "lines": []}})");
        ASSERT_NE(patcher_, nullptr);
        box_ = newobject_sprintf(patcher_, "@tesselclass jweb @patching_rect 10 10 300 200");
        ASSERT_NE(box_, nullptr);
        web_ = reinterpret_cast<t_jweb *>(box_);
        sink_ = static_cast<t_object *>(object_new(gensym("nobox"), gensym("webtest_sink")));
        // The sink is joined to the outlet directly, without a patch line. As it is also the
        // owner, both roads out of the box end in webHeard, in the order they happen.
        outlet_add(static_cast<t_outlet *>(web_->outlet), sink_);
        object_attr_setobj(box_, gensym("owner"), sink_);
        client()->createBrowser(trusted_);
        ASSERT_EQ(RecordingView::views().size(), 1u);
        // Cleared again so that anything sent while the box and its browser were set up does not
        // count as a test's output.
        webHeard.clear();
    }
    void TearDown() override {
        // The patcher goes first, and its box with it, because the box's outlet and owner still
        // point at the sink.
        if (patcher_) object_free(patcher_);
        if (sink_) object_free(sink_);
        path_removepath(pathid_);
        selectBrowserEngine("none");
    }
    WebClient *client() { return jweb_client(web_); }
    RecordingView &view() { return *RecordingView::views().back(); }
    // Plays a message coming from a page, with its arguments as a JSON array. An empty from stands
    // for the trusted page, so an empty address cannot be tried through this helper.
    void page(const char *name, const char *argsJson, const std::string &from = "") {
        view().events().pageMessage(from.empty() ? trusted_ : from, name, webJson(argsJson));
    }
    std::string lastToPage() { return view().log().empty() ? "" : view().log().back(); }

    tessel::test::TempFolder folder_{"webview"};
    t_pathid pathid_ = 0;
    std::string trusted_;
    t_object *patcher_ = nullptr, *box_ = nullptr, *sink_ = nullptr;
    t_jweb *web_ = nullptr;
};

// One number comes out as int or float, one string as a selector of its own, and several values as
// a list, even when the first is a string. ["hello"] is therefore heard as "hello" and ["x", 2] as
// "list x 2".
TEST_F(WebView, PageOutletCallsComeOutOfTheBoxByTheirKind) {
    struct Case {
        const char *args, *out;
    } const cases[] = {
        {"[1]", "int 1"},
        {"[1.5]", "float 1.5"},
        {"[\"hello\"]", "hello"},
        {"[\"x\", 2]", "list x 2"},
        {"[{\"k\": 1}]", nullptr}, // an object atom alone gives nothing
    };
    for (const Case &c : cases) {
        webHeard.clear();
        page("tessel_outlet_call", c.args);
        EXPECT_EQ(webHeard, c.out ? std::vector<std::string>{c.out} : std::vector<std::string>{}) << c.args;
    }
}

TEST_F(WebView, SchemeRequestsReachThePatchAndShortOnesSendNothing) {
    struct Case {
        const char *url, *out;
    } const cases[] = {
        {"tesselmessage:play", "tesselmessage play"},
        {"tesselmessage:set/3/0.5", "tesselmessage set 3 0.5"},
        {"tesselmessage:a%20b", "tesselmessage a b"},
        {"tesselmessage:a\\/b/-2", "tesselmessage a/b -2"}, // an escaped slash splits nothing
        {"tessel:a", nullptr},
        {"tesselmessage", nullptr},
    };
    for (const Case &c : cases) {
        webHeard.clear();
        view().events().schemeRequested(trusted_, c.url);
        EXPECT_EQ(webHeard, c.out ? std::vector<std::string>{c.out} : std::vector<std::string>{}) << c.url;
    }
}

TEST_F(WebView, UntrustedPagesReachNothing) {
    // A remote page, a file outside the search path, a path that starts in the trusted folder but
    // climbs out of it by "..", and no address at all.
    const std::string untrusted[] = {"https://example.com/page.html", "file:///etc/hostname",
                                     "file://" + folder_.file("sub/../../x.html"), ""};
    tessel::test::DebugOutputCapture debug;
    for (const std::string &from : untrusted) {
        view().events().schemeRequested(from, "tesselmessage:play");
        // page() reads an empty from as the trusted page, so the empty case goes in as about:blank
        // here.
        page("tessel_outlet_call", "[1]", from.empty() ? "about:blank" : from);
    }
    EXPECT_TRUE(webHeard.empty());
    EXPECT_NE(debug.take().find("refused"), std::string::npos);
    EXPECT_TRUE(pageIsTrusted(trusted_));
    // Only the first five characters of the trusted path are left, which shows that the start of a
    // trusted path is not itself trusted.
    EXPECT_FALSE(pageIsTrusted("file://" + folder_.file("page.html").substr(0, 5)));
}

TEST_F(WebView, GetDictAnswersTheNamedDictionaryOrAnEmptyOne) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("n"), 7);
    dictionary_appendstring(d, gensym("s"), "qu\"ote");
    t_symbol *name = gensym("webtest_dict");
    // Registering may answer another dictionary than the one passed in, so d is replaced by the
    // result and the old pointer is not used again.
    d = dictobj_register(d, &name);
    page("tessel_getDict_call", "[4, \"webtest_dict\"]");
    // The 4 the page sent comes back as the first value, which lets the page match the answer to
    // its call. An unknown name is answered too, with an empty dictionary instead of silence.
    EXPECT_EQ(lastToPage(), "tessel_v8_callback [4, true, {\"n\": 7, \"s\": \"qu\\\"ote\"}]");
    page("tessel_getDict_call", "[5, \"webtest_nosuch\"]");
    EXPECT_EQ(lastToPage(), "tessel_v8_callback [5, true, {}]");

    page("tessel_setDict_call", "[\"webtest_dict\", {\"a\": [1, 2], \"b\": \"x\"}]");
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    // Setting replaces the contents rather than merging them: n and s are gone and only a and b
    // remain. The same d is read, so the registered dictionary itself was changed.
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(keys[0]->s_name, "a");
    dictionary_freekeys(d, n, keys);
    t_symbol *b = nullptr;
    dictionary_getsym(d, gensym("b"), &b);
    // Symbols are unique for each text, so comparing pointers compares the names.
    EXPECT_EQ(b, gensym("x"));
    dictobj_unregister(d);
    object_free(d);
}

TEST_F(WebView, SendAndReturnValuesGoToTheOwner) {
    page("tessel_send_call", "[\"hello\", 1.5]");
    // The first value is the id of the call being answered and reaches the owner apart from the
    // values, here 3 and then 42.
    page("tessel_v8_message_return_value", "[3, 42]");
    EXPECT_EQ(webHeard, (std::vector<std::string>{"send hello 1.5", "retval 3 42"}));
}

TEST_F(WebView, BoundMessagesCallThePageAndCallsIntoThePageCarryTheirAtoms) {
    page("tessel_bindInlet_call", "[0, \"bang\"]");
    page("tessel_bindInlet_call", "[1, \"bang\"]"); // the newer binding replaces the older
    typedmess(box_, gensym("bang"), 0, nullptr);
    // The answer carries 1, the id of the second binding, and not 0. A bang has no arguments, so
    // nothing follows the flag.
    EXPECT_EQ(lastToPage(), "tessel_v8_callback [1, false]");
    // The log's length is compared because a last line that stays the same could also be a second,
    // equal call.
    size_t before = view().log().size();
    typedmess(box_, gensym("unbound"), 0, nullptr);
    EXPECT_EQ(view().log().size(), before);

    t_atom av[3];
    atom_setlong(av, 1);
    atom_setsym(av + 1, gensym("x"));
    atom_setfloat(av + 2, 0.5);
    // The untyped call takes the id, the name, the count and the atoms. Id and count are widened
    // to pointer size, as the method receives raw arguments. The page gets one flat array with the
    // atoms after id and name.
    object_method(box_, gensym("send_message"), reinterpret_cast<void *>(intptr_t(9)), "f", reinterpret_cast<void *>(intptr_t(3)), av);
    EXPECT_EQ(lastToPage(), "tessel_v8_message [9, \"f\", 1, \"x\", 0.5]");
}

TEST_F(WebView, VersionDraggedAndDroppedFilesAnswerTheirTexts) {
    page("tessel_getTesselVersion_call", "[2]");
    EXPECT_NE(lastToPage().find("tessel_v8_callback [2, true, \"Version "), std::string::npos) << lastToPage();

    // The quotes in the file's name make the escaping visible. Of the three dragged paths the one
    // that does not exist is left out, so two entries are expected.
    folder_.write("a \"q\".txt", "");
    view().events().filesDragged({folder_.file("a \"q\".txt"), folder_.path().string(), "/no/such/folder/x"});
    const std::string expected = "[ { \"kind\" : \"file\", \"path\" : \"" + jsonEscaped(folder_.file("a \"q\".txt")) +
                                 "\" }, { \"kind\" : \"folder\", \"path\" : \"" +
                                 jsonEscaped(folder_.path().string()) + "\" } ]";
    EXPECT_EQ(draggedFilesJSON(), expected);
    page("tessel_getDroppedFiles_call", "[6]");
    // The list travels as a JSON string inside the JSON answer, so it is escaped twice. The
    // expected text is built, parsed and written again by JUCE, to get the same spacing and
    // escapes as the real answer.
    EXPECT_EQ(lastToPage(), "tessel_v8_callback " + juce::JSON::toString(webJson(("[6,true," + juce::JSON::toString(juce::String(expected)).toStdString() + "]").c_str()), true).toStdString());
    // Asking takes the list away, so a second call gets an empty string and not the same files
    // again.
    page("tessel_getDroppedFiles_call", "[7]");
    EXPECT_EQ(lastToPage(), "tessel_v8_callback [7, true, \"\"]");
}

TEST_F(WebView, TitleAndAddressComeOutAndRetitleThePatcher) {
    object_attr_setlong(box_, gensym("patcher_title"), 1);
    object_attr_setsym(box_, gensym("patcher_title_prefix"), gensym("Help"));
    view().events().titleChanged("Page");
    view().events().addressChanged("file:///x.html");
    // The title and the address come from the outlet, and the owner is told of the change after
    // the address has gone out.
    EXPECT_EQ(webHeard, (std::vector<std::string>{"title Page", "url file:///x.html", "addresschange"}));
    EXPECT_EQ(object_attr_getsym(box_, gensym("url")), gensym("file:///x.html"));
}

TEST_F(WebView, FindEditAndNavigationReachTheView) {
    t_string *text = string_new("word");
    // The box holds its find text as a string object, so the old one is freed before the new one
    // takes its place.
    object_free(web_->findtext);
    web_->findtext = text;
    object_method(box_, gensym("findreturnkeypressed"));
    object_method(box_, gensym("findnextclicked"));
    object_method(box_, gensym("findprevclicked"));
    object_method(box_, gensym("bcopy"));
    typedmess(box_, gensym("back"), 0, nullptr);
    // Five calls were made, so the last five entries are theirs. Earlier ones come from loading
    // the page. The first search for the word is new, and later ones go on from it in either
    // direction.
    std::vector<std::string> tail(view().log().end() - 5, view().log().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"find word forward new", "find word forward next",
                                              "find word backward next", "edit copy", "back"}));
    view().events().popupRequested("file:///popup.html");
    EXPECT_EQ(view().address(), "file:///popup.html") << "a popup loads into the same view";
    EXPECT_EQ(RecordingView::views().size(), 1u);
}

TEST_F(WebView, DialogsAskThePersonAndAnswerThePage) {
    std::vector<std::string> asked;
    // Stands in for the person at the alert. It answers button 1 for "yes?" and button 2 for
    // everything else.
    auto previous = tessel::app::setAlertAnswerer([&](const tessel::app::AlertRecord &r) {
        asked.push_back(r.message + "|" + r.buttons[0] + "|" + r.buttons[1]);
        return r.message == "yes?" ? 1 : 2;
    });
    std::vector<int> answers;
    auto answer = [&](bool ok) { answers.push_back(ok ? 1 : 0); };
    view().events().scriptDialog(false, "100% %s done", answer);
    view().events().scriptDialog(true, "yes?", answer);
    view().events().scriptDialog(true, "no?", answer);
    // The earlier answerer is put back before the checks, because this one refers to local
    // variables that end with the test.
    tessel::app::setAlertAnswerer(previous);
    // The alert is answered true although the answerer chose button 2 for it. Only the two
    // questions pass on the choice, 1 as true and 2 as false.
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 0}));
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].substr(0, asked[0].find('|')), "100% %s done") << "an alert's text is never a format";
    EXPECT_EQ(asked[1], "yes?|OK|Cancel");
}

TEST_F(WebView, ATesselRequestSendsOnlyTheSelectorsAPageMay) {
    tessel::test::ConsoleCapture console;
    // The request comes from the trusted page and is still refused, because the selector is
    // checked as well as the sender.
    view().events().schemeRequested(trusted_, "tessel:/quit");
    EXPECT_TRUE(console.mentions("a page may not send \"quit\" to tessel"));
    EXPECT_TRUE(tesselSchemeSelectorAllowed(gensym("showdoc")));
    EXPECT_FALSE(tesselSchemeSelectorAllowed(gensym("setoption")));
}

TEST_F(WebView, OnlyAnOnscreenBoxBecomesItsViewsFindMasterUntilItIsFreed) {
    registerWebStandInView();
    t_object *view = static_cast<t_object *>(object_new(gensym("nobox"), gensym("webtest_view")));
    ASSERT_NE(view, nullptr);
    t_object *canvasFinder = sink_; // whatever the view's find served before the box
    object_attr_setobj(view, gensym("findmaster"), canvasFinder);

    // A box starts off screen, so the first round needs no setting. The same calls are then made
    // after switching to on screen.
    ASSERT_EQ(object_attr_getlong(box_, gensym("rendermode")), 0);
    object_method(box_, gensym("patcherview_vis"), view);
    EXPECT_EQ(object_attr_getobj(view, gensym("findmaster")), canvasFinder) << "an offscreen box leaves the find alone";
    EXPECT_EQ(web_->findview, nullptr);
    object_method(box_, gensym("patcherview_invis"), view);

    object_attr_setlong(box_, gensym("rendermode"), 1);
    object_method(box_, gensym("patcherview_vis"), view);
    EXPECT_EQ(object_attr_getobj(view, gensym("findmaster")), box_);
    EXPECT_EQ(web_->findview, view);
    object_method(box_, gensym("patcherview_invis"), view);
    EXPECT_EQ(object_attr_getobj(view, gensym("findmaster")), box_) << "hiding the box keeps its find";

    // Freeing the box has to clear the view's find master, or the view would keep a pointer to a
    // freed object. patcher_ is set to null so that TearDown does not free it again.
    object_free(patcher_); // frees the box
    patcher_ = nullptr;
    EXPECT_EQ(object_attr_getobj(view, gensym("findmaster")), nullptr) << "a freed box serves no find";
    object_free(view);
}

// Lengths above, below and at zero: 3000 characters are cut to 2047, while 12 and 0 are kept as
// they are.
TEST(WebViewProxy, TheProxyIsTheFilesFirst2047Characters) {
    const std::string path = cef_proxyurl_preffile();
    ASSERT_FALSE(path.empty());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    struct Case {
        size_t length, expected;
    } const cases[] = {{3000, 2047}, {12, 12}, {0, 0}};
    for (const Case &c : cases) {
        // The stream is a temporary that ends with the statement, so the file is written and
        // closed before it is read. Each case also empties the file first, so a shorter text
        // leaves nothing of the longer one.
        std::ofstream(path, std::ios::binary) << std::string(c.length, 'p');
        EXPECT_EQ(proxyPreference().size(), c.expected) << c.length;
    }
    std::filesystem::remove(path);
    EXPECT_EQ(proxyPreference(), "") << "no file, no proxy";
}

TEST(WebViewNoneRoad, NoEngineMeansNoBoxAndOneMessage) {
    ASSERT_TRUE(selectBrowserEngine("none"));
    EXPECT_FALSE(cef_isavailable());
    EXPECT_EQ(cef_startup(), -1);
    t_object *p = tessel::test::patcherOfJsonText(
        R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [], "lines": []}})");
    ASSERT_NE(p, nullptr);
    // Capturing starts after the patcher is made, so the message has to come from trying to make
    // the box.
    tessel::test::ConsoleCapture console;
    t_object *box = newobject_sprintf(p, "@tesselclass jweb @patching_rect 10 10 300 200");
    EXPECT_TRUE(console.mentions("cweb: CEF is not available!"));
    (void)box;
    object_free(p);
}

// --- conversions ---

TEST(PageValues, AtomsBecomeEngineValues) {
    t_atom av[4];
    // One more than 2 to the 32nd. The engine's integers have 32 bits, so only the low half is
    // left and the list shows 1.
    atom_setlong(av, 4294967297LL);
    atom_setlong(av + 1, -1);
    atom_setsym(av + 2, gensym("s\xc3\xa9"));
    atom_setfloat(av + 3, 2.5);
    juce::var list;
    // The last argument is the index where the atoms start: the list grows to six entries, and the
    // two before the first atom are null.
    cefvalue_atomstolist(4, av, list, 2);
    EXPECT_EQ(juce::JSON::toString(list, true), "[null, null, 1, -1, \"s\\u00e9\", 2.5]");
    EXPECT_TRUE(list[2].isInt());
}

TEST(PageValues, AStringEntryConvertsAndBecomesASymbolInTheSource) {
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("k"), "text");
    juce::var out;
    cefvalue_dictionarytocef(d, out);
    EXPECT_EQ(juce::JSON::toString(out, true), "{\"k\": \"text\"}");
    // Converting changes the dictionary it reads: the string entry is a symbol afterwards, with
    // the same text.
    EXPECT_FALSE(dictionary_entryisstring(d, gensym("k")));
    t_symbol *s = nullptr;
    dictionary_getsym(d, gensym("k"), &s);
    EXPECT_EQ(s, gensym("text"));
    object_free(d);
}

TEST(PageValues, TheMixedListOfAPageBecomesFiveAtoms) {
    long n = 0;
    t_atom *av = nullptr;
    cefvalue_listtoatoms(webJson("[1, \"x\", [2, 3], {\"k\": true, \"e\": []}, null]"), &n, &av);
    ASSERT_EQ(n, 5);
    // A nested list becomes an atomarray, an object a dictionary, and null an atom of no type, so
    // the count still matches the page's list.
    EXPECT_EQ(webAtomsText(n, av), "1 x atomarray dictionary (nothing)");
    auto *aa = reinterpret_cast<t_atomarray *>(atom_getobj(av + 2));
    int32_t an = 0;
    t_atom *aav = nullptr;
    atomarray_getatoms(aa, &an, &aav);
    EXPECT_EQ(webAtomsText(an, aav), "2 3");
    auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(av + 3));
    t_atom_long k = 0;
    dictionary_getlong(d, gensym("k"), &k);
    EXPECT_EQ(k, 1);
    t_atom e;
    dictionary_getatom(d, gensym("e"), &e);
    EXPECT_EQ(atom_gettype(&e), ATOMTYPE_NOTHING) << "an empty list is an empty atom";
    // The atoms and the objects in them are looked at before this, as the caller gives the array
    // back here.
    cefvalue_freeatoms(n, av);

    // Leaving out the only entry gives a count of zero and a null pointer, so there is nothing to
    // free.
    cefvalue_listtoatoms_skipfirst(webJson("[1]"), &n, &av);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
}

TEST(PageValues, FileListTextsEscapeTheirPaths) {
    EXPECT_EQ(fileListText({}), "[  ]");
    // The flag is true for a folder. The second path holds a backslash and a quote, and each gets
    // a backslash of its own in the text.
    EXPECT_EQ(fileListText({{true, "/a"}, {false, "/b\\\"c"}}),
              "[ { \"kind\" : \"folder\",\"path\" : \"/a\"}, { \"kind\" : \"file\",\"path\" : \"/b\\\\\\\"c\"} ]");
}

// --- event flags and the browser surface ---

TEST(EngineEventFlags, ModifierTablesAndKeyMessages) {
    // Seven toolkit bits go in and six engine flags come out, so the bits do not match the flags
    // one to one.
    EXPECT_EQ(engineFlagsFromToolkit(1 | 2 | 4 | 16 | 32 | 64 | 8), kShift | kControl | kAlt | kLeftButton | kRightButton |
                                                                        kMiddleButton);
    // The runtime's modifiers have a table of their own, so these bits must not be passed to the
    // toolkit's function.
    EXPECT_EQ(engineFlagsFromRuntime(128), kAlt);
    EXPECT_EQ(engineFlagsFromRuntime(1 | 256 | 64), kCommand | kCapsLock | kMiddleButton);
    KeyboardState none, leftShift;
    // The general and the left flag are both set, as with a real left shift: one gives kShift and
    // the other tells the hand.
    leftShift.shift = leftShift.leftShift = true;
    struct Case {
        unsigned vk;
        // Bit 24 of a Windows key message marks an extended key. It is set for the separate arrow
        // keys and for the keypad's return, so it means opposite things for codes 38 and 13.
        long lParam;
        const KeyboardState &keys;
        int flags;
    } const cases[] = {
        {38, 1L << 24, none, 0},                 // the up arrow of the arrow keys
        {38, 0, none, kKeypad},                  // the keypad's up arrow
        {13, 1L << 24, none, kKeypad},           // the keypad's return
        {108, 0, none, 0},                       // the separator has no keypad flag
        {100, 0, none, kKeypad},
        {16, 0, leftShift, kShift | kLeftHand},
        {92, 0, none, kRightHand},
    };
    for (const Case &c : cases) EXPECT_EQ(engineFlagsForKeyMessage(c.vk, c.lParam, c.keys), c.flags) << c.vk;
    // Ten engine units to one, cut toward zero: 0.35 gives 3.5 and then 3, and -0.05 gives 0 where
    // rounding down would give -1.
    EXPECT_EQ(engineWheelDelta(0.35), 3);
    EXPECT_EQ(engineWheelDelta(-0.05), 0);
    EXPECT_EQ(engineWheelDelta(-1.0), -10);
    EXPECT_EQ(enginePosition(10.9), 10);
    // Positions are cut toward zero as well, so -3.7 becomes -3 and not -4.
    EXPECT_EQ(enginePosition(-3.7), -3);
}

TEST(BrowserSurface, MessagesBecomeEngineInput) {
    ASSERT_TRUE(selectBrowserEngine("recording"));
    t_object *surface = static_cast<t_object *>(object_new(gensym("nobox"), gensym("tesselcefbrowser"), nullptr));
    ASSERT_NE(surface, nullptr);
    // A null address still makes the view and is logged as a load of nothing.
    object_method(surface, gensym("loadurl"), nullptr);
    ASSERT_EQ(RecordingView::views().size(), 1u);
    RecordingView &v = *RecordingView::views().back();
    EXPECT_FALSE(v.options().onscreen) << "a surface has no owner: its view is off screen";
    t_pt pt{10.9, -3.7};
    // Modifiers 16 and 32 make a left press and 2 alone a right press. The point arrives cut to 10
    // and -3.
    object_method(surface, gensym("mousedown"), nullptr, &pt, reinterpret_cast<void *>(intptr_t(16 + 32)));
    object_method(surface, gensym("mousedown"), nullptr, &pt, reinterpret_cast<void *>(intptr_t(2)));
    // One key message becomes two engine events, logged with 1 and then 3, both carrying the same
    // modifiers and codes.
    object_method(surface, gensym("key"), nullptr, reinterpret_cast<void *>(intptr_t(65)),
                  reinterpret_cast<void *>(intptr_t(128)), reinterpret_cast<void *>(intptr_t(97)));
    EXPECT_EQ(v.log(), (std::vector<std::string>{"load ", "click 10 -3 80 left down 1", "click 10 -3 80 right down 1",
                                                 "key 1 8 65 97 65", "key 3 8 65 97 65"}));
    // The surface owns its view, so freeing it has to empty the list. The engine is put back to
    // "none" only after that check.
    object_free(surface);
    EXPECT_TRUE(RecordingView::views().empty());
    selectBrowserEngine("none");
}

} // namespace
