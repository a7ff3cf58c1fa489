#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/xmltree.h"

#include "support/console_capture.h"
#include "support/dialog_answers.h"
#include "tessel/files/path_lists.h"
#include "support/temp_folder.h"

using tessel::test::ConsoleCapture;
using tessel::test::TempFolder;

namespace {

class XmlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.made());
        doc_ = xmltree_document_new();
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override { object_free(doc_); }

    // Writes the text to a file, reads it into the document and writes the
    // document back: the text written.
    std::string roundTrip(const std::string &text, t_max_err *read = nullptr) {
        dir_.write("in.xml", text);
        t_max_err r = xmltree_document_read(doc_, gensym(dir_.file("in.xml").c_str()));
        if (read) *read = r;
        else EXPECT_EQ(r, 0) << text;
        return written();
    }
    std::string written() {
        xmltree_document_write(doc_, gensym(dir_.file("out.xml").c_str()));
        return dir_.read("out.xml");
    }
    t_xmltree_node *root() { return &doc_->node; }
    t_max_err parse(const char *text) { return xmltree_document_readbuffer(doc_, text, t_atom_long(std::strlen(text))); }

    TempFolder dir_{"tessel-xml"};
    t_xmltree_document *doc_ = nullptr;
};

} // namespace

TEST_F(XmlFiles, TextAndElementsAreWrittenOneLinePerNodeIndentedByTabs) {
    struct Case {
        const char *what;
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        {"mixed content, escaped", "<root>a &lt; b<child k=\"v\"/>more text</root>",
         "<root>\n\ta &lt; b\n\t<child k=\"v\" />\n\tmore text\n</root>\n"},
        {"an empty element is one line", "<empty/>", "<empty />\n"},
        {"a text of three lines keeps the node's indentation",
         "<a><b>\n   first line  \n      second\n  third</b></a>",
         "<a>\n\t<b>\n\t\tfirst line\n\t\tsecond\n\t\tthird\n\t</b>\n</a>\n"},
        {"blank text writes nothing", "<a>   \n\t </a>", "<a>\n</a>\n"},
        {"attribute values are escaped, apostrophes stay", "<a v='say \"x\" &amp; it&apos;s'/>",
         "<a v=\"say &quot;x&quot; &amp; it's\" />\n"},
        {"comments and CDATA go out unchanged", "<a><!-- note --><![CDATA[x < y]]></a>",
         "<a>\n\t<!-- note -->\n\t<![CDATA[x < y]]>\n</a>\n"},
        {"an entity of the document type gives no text",
         "<!DOCTYPE a [<!ENTITY e \"expanded\">]><a>before&e;after</a>", "<a>\n\tbeforeafter\n</a>\n"},
        {"character references arrive as text", "<a>&#65;&#x42;</a>", "<a>\n\tAB\n</a>\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(roundTrip(c.in), c.out) << c.what;
}

TEST_F(XmlFiles, ReadingBuildsNodesOfEveryKind) {
    roundTrip("<?xml version=\"1.0\"?><?app data?><r x=\"1 2\">t<![CDATA[c]]><!--m--><e/></r>");
    t_xmltree_node *r = root()->firstchild;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, gensym("r"));
    std::string kinds;
    for (t_xmltree_node *n = r->firstchild; n; n = n->nextsibling) kinds += std::string(n->kind->s_name) + " ";
    EXPECT_EQ(kinds, "text cdata comment element ");
    t_xmltree_attribute *x = xmltree_element_getattributenode(r, gensym("x"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->specified, 1);
    t_atom_long values[2] = {};
    EXPECT_EQ(xmltree_element_getattribute_long_array(r, gensym("x"), 2, values), 2);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(doc_->header, 1); // a declaration without an encoding counts as utf-8
    EXPECT_EQ(doc_->encoding, gensym("utf-8"));
    EXPECT_EQ(doc_->instruction, 1);
    EXPECT_EQ(doc_->instruction_target, gensym("app"));
    EXPECT_EQ(doc_->instruction_data, gensym("data"));
    EXPECT_EQ(written(), "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n"
                         "<?app data?>\n\n"
                         "<r x=\"1 2\">\n\tt\n\t<![CDATA[c]]>\n\t<!--m-->\n\t<e />\n</r>\n");
}

TEST_F(XmlFiles, PiecesOfOneRunOfTextMakeOneNode) {
    std::string big(100000, 'x'); // longer than any piece the parser hands over
    roundTrip("<a>" + big + "&amp;" + big + "</a>");
    t_xmltree_node *a = root()->firstchild;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->firstchild, a->lastchild);
    auto *t = reinterpret_cast<t_xmltree_charnode *>(a->firstchild);
    EXPECT_EQ(t->length, int32_t(2 * big.size() + 1));
}

TEST_F(XmlFiles, TheDeclarationDecidesTheHeaderAndTheEncodingOfTheFile) {
    roundTrip("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>caf\xc3\xa9</a>");
    EXPECT_EQ(doc_->encoding, gensym("utf-8"));
    EXPECT_EQ(doc_->header, 1);

    // ISO-8859-1 text reads into UTF-8 and is written back in ISO-8859-1.
    std::string latin = roundTrip("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>");
    EXPECT_EQ(latin, "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\n\n<a>\n\tcaf\xe9\n</a>\n");
    auto *t = reinterpret_cast<t_xmltree_charnode *>(root()->firstchild->firstchild);
    EXPECT_STREQ(t->data, "caf\xc3\xa9");

    xmltree_document_createheader(doc_, gensym("windows-1252"));
    EXPECT_EQ(doc_->header, 0);
    EXPECT_EQ(doc_->encoding, gensym("utf-8"));
    EXPECT_EQ(written(), "<a>\n\tcaf\xc3\xa9\n</a>\n");
}

// In UTF-16 half of a character's bytes may be 0x0D: U+010D, U+0D0D and
// U+4E0D must read back as themselves, not as U+010A, U+0A0A and U+4E0A.
TEST_F(XmlFiles, ADocumentInUtf16ReadsBackItsOwnCharacters) {
    const char *text = "\xc4\x8d \xe0\xb4\x8d \xe4\xb8\x8d";
    auto dataOf = [](t_xmltree_node *n) {
        return n ? std::string(reinterpret_cast<t_xmltree_charnode *>(n)->data) : std::string("<none>");
    };
    t_xmltree_element *a = xmltree_document_createelement(doc_, gensym("a"));
    xmltree_node_appendchild(root(), a);
    xmltree_node_appendchild(a, &xmltree_document_createtextnode(doc_, text)->node);
    xmltree_document_createheader(doc_, gensym("utf-16"));
    std::string bytes = written(); // big-endian, as the tree writes UTF-16
    ASSERT_EQ(bytes.substr(0, 4), std::string("\0<\0?", 4));
    EXPECT_EQ(roundTrip(bytes), bytes);
    EXPECT_EQ(dataOf(root()->firstchild->firstchild), std::string("\n\t") + text + "\n");

    // CR LF line ends in UTF-16: the parser ends the lines.
    roundTrip(std::string("\0<\0a\0>\0x\0\r\0\n\x01\x0d\0<\0/\0a\0>", 22));
    EXPECT_EQ(dataOf(root()->firstchild->firstchild), "x\n\xc4\x8d");

    // Little-endian, with a byte-order mark: the file ends in a zero byte,
    // the second half of its last '>'.
    t_max_err read = 0;
    roundTrip(std::string("\xff\xfe<\0a\0>\0x\0\x0d\x01<\0/\0a\0>\0", 20), &read);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(dataOf(root()->firstchild->firstchild), "x\xc4\x8d");
    // An 8-bit file that ends in a zero byte reads to it, as before.
    roundTrip(std::string("<a>y</a>\0", 9));
    EXPECT_EQ(dataOf(root()->firstchild->firstchild), "y");
}

TEST_F(XmlFiles, AMalformedTextReportsTheParsersErrorWithItsOffsetAndLine) {
    ConsoleCapture console;
    t_max_err r = 0;
    std::string text = "<a>\n<b/>\n</c>\n</a>\n";
    roundTrip(text, &r);
    EXPECT_EQ(r, -1);
    std::string path = dir_.file("in.xml");
    EXPECT_TRUE(console.contains("xmltree_document: error reading file " + path +
                                 " at byte offset 11 / mismatched tag"))
        << ::testing::PrintToString(console.texts());
    // The line of the offset, from the offset on.
    EXPECT_TRUE(console.contains("line (3): c>")) << ::testing::PrintToString(console.texts());
    // What was read before the fault stays.
    ASSERT_NE(root()->firstchild, nullptr);
    EXPECT_EQ(root()->firstchild->name, gensym("a"));

    ConsoleCapture again;
    EXPECT_EQ(xmltree_document_readbuffer(doc_, "<x>", 3), -1);
    EXPECT_TRUE(again.mentions("xmltree_document: error reading buffer at byte offset 3 / "))
        << ::testing::PrintToString(again.texts());
}

namespace {

// Every link a node of the tree carries agrees with its parent's lists.
void expectLinksInStep(t_xmltree_node *parent, t_xmltree_node *document) {
    std::vector<t_xmltree_node *> kids;
    t_atom_long n = parent->childnodes ? linklist_getsize(parent->childnodes) : 0;
    for (t_atom_long i = 0; i < n; ++i) kids.push_back(static_cast<t_xmltree_node *>(linklist_getindex(parent->childnodes, i)));
    ASSERT_EQ(parent->firstchild, kids.empty() ? nullptr : kids.front()) << parent->name->s_name;
    ASSERT_EQ(parent->lastchild, kids.empty() ? nullptr : kids.back()) << parent->name->s_name;
    for (size_t i = 0; i < kids.size(); ++i) {
        EXPECT_EQ(kids[i]->parent, parent);
        EXPECT_EQ(kids[i]->ownerdocument, document);
        EXPECT_EQ(kids[i]->previoussibling, i ? kids[i - 1] : nullptr);
        EXPECT_EQ(kids[i]->nextsibling, i + 1 < kids.size() ? kids[i + 1] : nullptr);
        expectLinksInStep(kids[i], document);
    }
    t_atom_long attrs = parent->attributes ? linklist_getsize(parent->attributes) : 0;
    for (t_atom_long i = 0; i < attrs; ++i) {
        auto *a = static_cast<t_xmltree_node *>(linklist_getindex(parent->attributes, i));
        EXPECT_EQ(a->parent, parent);
        EXPECT_EQ(a->ownerdocument, document);
    }
}

} // namespace

// A top-level element joins the document when its end is read; one the
// text breaks off in joins it all the same, with what was read of it.
TEST_F(XmlFiles, AReadTreeIsLinkedThroughoutAndEditsLikeAnyOther) {
    t_xmltree_element *before = xmltree_document_createelement(doc_, gensym("before"));
    ASSERT_EQ(xmltree_node_appendchild(root(), before), 0);
    ASSERT_EQ(parse("<!--lead--><a k=\"1\" j=\"2\"><b>text<c/></b><![CDATA[d]]><!--e--></a>"), 0);
    expectLinksInStep(root(), root());
    ASSERT_EQ(root()->lastchild->name, gensym("a"));
    EXPECT_EQ(root()->lastchild->previoussibling->kind, gensym("comment"));
    EXPECT_EQ(root()->lastchild->previoussibling->previoussibling, before);

    // The read's lists take the ordinary edits.
    t_xmltree_node *a = root()->lastchild;
    t_xmltree_node *b = a->firstchild;
    ASSERT_EQ(xmltree_node_appendchild(a, b->lastchild), 0); // c moves up, after the comment
    ASSERT_EQ(xmltree_node_removechild(a, a->firstchild->nextsibling), 0); // the CDATA goes
    ASSERT_EQ(xmltree_element_removeattribute(a, gensym("k")), 0);
    expectLinksInStep(root(), root());
    EXPECT_EQ(written(), "<before />\n<!--lead-->\n<a j=\"2\">\n\t<b>\n\t\ttext\n\t</b>\n\t<!--e-->\n\t<c />\n</a>\n");

    ConsoleCapture console;
    ASSERT_EQ(parse("<f><g>part"), -1);
    expectLinksInStep(root(), root());
    ASSERT_EQ(root()->lastchild->name, gensym("f"));
    ASSERT_NE(root()->lastchild->firstchild, nullptr);
    EXPECT_EQ(root()->lastchild->firstchild->name, gensym("g"));
    EXPECT_EQ(root()->lastchild->firstchild->firstchild->kind, gensym("text"));
}

TEST_F(XmlFiles, ReadingReplacesTheChildrenAndABufferAppendsToThem) {
    roundTrip("<first/>");
    ASSERT_EQ(xmltree_document_readbuffer(doc_, "<second/>", 9), 0);
    EXPECT_EQ(written(), "<first />\n<second />\n");
    roundTrip("<third/>");
    EXPECT_EQ(written(), "<third />\n");
    EXPECT_EQ(doc_->filename, gensym(dir_.file("out.xml").c_str()));
}

TEST_F(XmlFiles, AMissingFileOrNoNameFailsQuietly) {
    ConsoleCapture console;
    EXPECT_EQ(xmltree_document_read(doc_, gensym(dir_.file("missing.xml").c_str())), -1);
    EXPECT_EQ(xmltree_document_read(doc_, nullptr), -1);
    EXPECT_THAT(console.texts(), ::testing::IsEmpty()) << ::testing::PrintToString(console.texts());
    // A write that cannot make its file says so.
    xmltree_document_write(doc_, gensym((dir_.file("no-such-folder") + "/out.xml").c_str()));
    EXPECT_TRUE(console.mentions("xmltree_document_write: could not open file"));
}

namespace {

std::string dialogAnswer;
std::string dialogProposed;
bool answerDialog(const tessel::files::DialogRequest &request, std::string &chosen) {
    dialogProposed = request.proposedName;
    chosen = dialogAnswer;
    return true;
}

} // namespace

TEST_F(XmlFiles, WithoutANameTheDialogsAskAndTheSaveDialogProposesUntitled) {
    dir_.write("asked.xml", "<a>asked</a>");
    tessel::test::DialogAnswers answers(answerDialog);
    dialogAnswer = dir_.file("asked.xml");
    ASSERT_EQ(xmltree_document_read(doc_, nullptr), 0);
    dialogAnswer = dir_.file("saved.xml");
    dialogProposed.clear();
    xmltree_document_write(doc_, nullptr);
    EXPECT_EQ(dialogProposed, "untitled.xml");
    EXPECT_NE(dir_.read("saved.xml").find("<a>"), std::string::npos);
}

TEST_F(XmlFiles, ANameIsFoundOnTheSearchPath) {
    dir_.write("onpath.xml", "<b>found</b>");
    ASSERT_EQ(pathcache_addfile(dir_.file("onpath.xml").c_str()), 0);
    EXPECT_EQ(xmltree_document_read(doc_, gensym("onpath.xml")), 0);
    pathcache_removefile(dir_.file("onpath.xml").c_str());
    EXPECT_NE(written().find("<b>"), std::string::npos);
}

TEST_F(XmlFiles, CdataThatHoldsItsEndMarkerReadsBackTheSame) {
    t_xmltree_element *e = xmltree_document_createelement(doc_, gensym("e"));
    xmltree_node_appendchild(root(), e);
    xmltree_node_appendchild(e, &xmltree_document_createcdatasection(doc_, "a]]>b")->node);
    std::string text = written();
    ASSERT_EQ(xmltree_document_read(doc_, gensym(dir_.file("out.xml").c_str())), 0);
    std::string data;
    for (t_xmltree_node *n = root()->firstchild->firstchild; n; n = n->nextsibling)
        if (n->kind == gensym("cdata")) data += reinterpret_cast<t_xmltree_charnode *>(n)->data;
    EXPECT_EQ(data, "a]]>b") << text;
}

TEST_F(XmlFiles, PrintingPostsTheOutline) {
    ASSERT_EQ(parse("<a k=\"v\"><b/>text</a>"), 0);
    ConsoleCapture console;
    xmltree_document_print(doc_);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"<a k=\"v\">", "    <b />", "    <text />", "</a>"}));
}

TEST_F(XmlFiles, TextGatheringFoldsBlanksAndSkipsPlaceholders) {
    ASSERT_EQ(parse("<a><t>  say \"hi\"\n\t now</t><t>TEXT_HERE</t><t>end</t></a>"), 0);
    char buf[64] = "";
    t_xmltree_textgather out{buf, sizeof buf, 0};
    t_linklist *ts = xmltree_document_getelementsbytagname(doc_, gensym("t"));
    ASSERT_NE(ts, nullptr);
    for (t_atom_long i = 0; i < linklist_getsize(ts); ++i)
        xmltree_text_gather(static_cast<t_xmltree_node *>(linklist_getindex(ts, i))->firstchild, &out);
    linklist_chuck(ts);
    EXPECT_STREQ(buf, "say 'hi' now end");
    EXPECT_EQ(out.length, 16);

    char tiny[5] = "";
    t_xmltree_textgather cut{tiny, sizeof tiny, 0};
    xmltree_text_gather(root()->firstchild->firstchild->firstchild, &cut);
    EXPECT_STREQ(tiny, "say ");
}
