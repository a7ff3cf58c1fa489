/*
 * Drives the XML tree through its C interface and checks return codes, public link fields and
 * object lifetimes together, so a call that succeeds but leaves a stale pointer still fails. The
 * fixture gives every test a new document; elements are made by that document, linked below it or
 * below each other, then valued, searched, sorted or removed. Elements that never join the tree
 * are freed by the test that made them. Small helpers turn node lists and values into strings, so
 * that one comparison covers both order and content.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/runtime/xmltree.h"

#include "support/atom_text.h"

using tessel::object::isLiveObject;

namespace {

// A document made by name, as plug-ins make one, freed with the test.
class XmlTree : public ::testing::Test {
protected:
    void SetUp() override {
        doc_ = static_cast<t_xmltree_document *>(object_new(gensym("nobox"), gensym("xmltree_document")));
        // A fatal failure here makes GoogleTest skip the test body, which is why the bodies use
        // doc_ without checking it.
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override { object_free(doc_); }

    // The element is created but not linked: it has no place in the tree until a test appends or
    // inserts it.
    t_xmltree_element *element(const char *name) { return xmltree_document_createelement(doc_, gensym(name)); }
    // The document is itself the top node, so this is the parent that top-level elements report.
    t_xmltree_node *root() { return &doc_->node; }

    t_xmltree_document *doc_ = nullptr;
};

// Works for child lists and attribute lists alike, since both hold nodes. A null list gives an
// empty vector, so a node without a list can be compared too.
std::vector<std::string> namesOf(t_linklist *list) {
    std::vector<std::string> out;
    for (t_atom_long i = 0; list && i < linklist_getsize(list); ++i)
        out.emplace_back(static_cast<t_xmltree_node *>(linklist_getindex(list, i))->name->s_name);
    return out;
}

// A null pointer and a zero size ask the getter to allocate the text, which is then the caller's
// to free; it is copied into the string first.
std::string valueText(t_xmltree_node *n) {
    char *text = nullptr;
    t_atom_long size = 0;
    if (xmltree_node_getnodevalasstring(n, &size, &text) != 0 || !text) return "<error>";
    std::string s(text);
    sysmem_freeptr(text);
    return s;
}

// Uses the same allocating form for atoms. The return code is not looked at: if the count stays 0,
// textOf gives its text for no atoms.
std::string valueAtoms(t_xmltree_node *n) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    xmltree_node_getnodevalue(n, &ac, &av);
    std::string s = tessel::test::textOf(ac, av);
    sysmem_freeptr(av);
    return s;
}

} // namespace

TEST_F(XmlTree, AppendingKeepsFirstLastAndSiblingLinksAndRemovingRelinksAndFrees) {
    t_xmltree_element *a = element("a"), *b = element("b"), *c = element("c");
    for (t_xmltree_element *e : {a, b, c}) ASSERT_EQ(xmltree_node_appendchild(root(), e), 0);
    EXPECT_EQ(root()->firstchild, a);
    EXPECT_EQ(root()->lastchild, c);
    EXPECT_EQ(a->nextsibling, b);
    EXPECT_EQ(c->previoussibling, b);
    EXPECT_EQ(b->parent, root());
    EXPECT_EQ(b->ownerdocument, root());

    ASSERT_EQ(xmltree_node_removechild(root(), b), 0);
    // Removing a child also frees it, so from here on b may only be asked about by address; its
    // fields must not be read.
    EXPECT_FALSE(isLiveObject(b));
    EXPECT_EQ(a->nextsibling, c);
    EXPECT_EQ(c->previoussibling, a);
    EXPECT_EQ(namesOf(root()->childnodes), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(xmltree_node_haschildnodes(root()), 1);
}

TEST_F(XmlTree, InsertBeforeAndReplaceKeepTheLinksInStep) {
    t_xmltree_element *a = element("a"), *b = element("b"), *c = element("c"), *d = element("d");
    xmltree_node_appendchild(root(), a);
    xmltree_node_appendchild(root(), b);
    ASSERT_EQ(xmltree_node_insertbefore(root(), c, nullptr), 0); // no reference: first
    // The children are c, a, b at this point, so placing d before b gives c, a, d, b.
    ASSERT_EQ(xmltree_node_insertbefore(root(), d, b), 0);
    EXPECT_EQ(namesOf(root()->childnodes), (std::vector<std::string>{"c", "a", "d", "b"}));
    EXPECT_EQ(root()->firstchild, c);
    EXPECT_EQ(d->previoussibling, a);
    EXPECT_EQ(d->nextsibling, b);
    EXPECT_EQ(a->nextsibling, d);

    t_xmltree_element *e = element("e");
    // The new node comes before the old one in the arguments. The old node is freed, and e takes
    // its position between c and d rather than going to the end.
    ASSERT_EQ(xmltree_node_replacechild(root(), e, a), 0);
    EXPECT_FALSE(isLiveObject(a));
    EXPECT_EQ(namesOf(root()->childnodes), (std::vector<std::string>{"c", "e", "d", "b"}));
    EXPECT_EQ(c->nextsibling, e);
    EXPECT_EQ(e->previoussibling, c);
    EXPECT_EQ(e->nextsibling, d);
    EXPECT_EQ(d->previoussibling, e);

    EXPECT_EQ(xmltree_node_removeallchildren(root()), 0);
    EXPECT_EQ(root()->firstchild, nullptr);
    EXPECT_EQ(xmltree_node_haschildnodes(root()), 0);
    EXPECT_FALSE(isLiveObject(b));
    // Without children, replace and remove have nothing to work on.
    EXPECT_EQ(xmltree_node_removechild(root(), c), -1);
}

TEST_F(XmlTree, AChildMovesBetweenParentsAndNeverUnderItself) {
    t_xmltree_element *p = element("p"), *q = element("q"), *k = element("k");
    xmltree_node_appendchild(root(), p);
    xmltree_node_appendchild(root(), q);
    xmltree_node_appendchild(p, k);
    // k still has p as its parent. Appending it elsewhere unlinks it from p first and keeps it
    // alive, whereas removechild would have freed it.
    ASSERT_EQ(xmltree_node_appendchild(q, k), 0);
    EXPECT_EQ(p->firstchild, nullptr);
    EXPECT_EQ(xmltree_node_haschildnodes(p), 0);
    EXPECT_EQ(k->parent, q);
    // A node under its own subtree would make a loop: refused, tree unchanged.
    EXPECT_EQ(xmltree_node_appendchild(k, q), -1);
    // A node counts as part of its own subtree, so it is refused as its own child as well.
    EXPECT_EQ(xmltree_node_appendchild(q, q), -1);
    EXPECT_EQ(q->parent, root());
    // A node freed while in the tree leaves it first.
    object_free(k);
    // Had k not unlinked itself while being freed, q would still point at released memory here.
    EXPECT_EQ(q->firstchild, nullptr);
}

// Each element is the only child of the one before, giving 50000 levels. Code that took a call
// frame per level, in the search or in the release, would risk running out of stack.
TEST_F(XmlTree, FreeingAVeryDeepTreeDoesNotExhaustTheStack) {
    t_xmltree_node *at = root();
    for (int i = 0; i < 50000; ++i) {
        t_xmltree_element *e = element("deep");
        ASSERT_EQ(xmltree_node_appendchild(at, e), 0);
        at = e;
    }
    t_linklist *found = xmltree_document_getelementsbytagname(doc_, gensym("deep"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(linklist_getsize(found), 50000);
    // The list only refers to nodes that the tree still holds, so it is chucked, which frees the
    // list and leaves its items alone.
    linklist_chuck(found);
    // Releasing the chain inside the test lets its return code be checked and leaves TearDown a
    // document without children.
    EXPECT_EQ(xmltree_node_removeallchildren(root()), 0);
}

TEST_F(XmlTree, SettingAnAttributeOfAnExistingNameChangesItAndANewNameAddsANode) {
    t_xmltree_element *e = element("e");
    t_atom v;
    atom_setlong(&v, 5);
    // The return value tells two successful outcomes apart: -1 means that a new attribute node was
    // added, 0 that an existing one took the value. The array setters in the next test answer the
    // same way.
    EXPECT_EQ(xmltree_element_setattribute(e, gensym("size"), 1, &v), -1); // added
    atom_setlong(&v, 7);
    EXPECT_EQ(xmltree_element_setattribute(e, gensym("size"), 1, &v), 0); // changed
    EXPECT_EQ(linklist_getsize(e->attributes), 1);
    EXPECT_EQ(xmltree_element_getattribute_long(e, gensym("size")), 7);
    t_xmltree_attribute *node = xmltree_element_getattributenode(e, gensym("size"));
    ASSERT_NE(node, nullptr);
    // A node made implicitly by setting a value belongs to the document just like one made by
    // createattribute.
    EXPECT_EQ(node->node.ownerdocument, root());

    // A second node of that name replaces the first and goes last.
    xmltree_element_setattribute_sym(e, gensym("color"), gensym("red"));
    t_xmltree_attribute *other = xmltree_document_createattribute(doc_, gensym("size"));
    xmltree_node_nodevalue_long(&other->node, 9);
    ASSERT_EQ(xmltree_element_setattributenode(e, other), 0);
    EXPECT_FALSE(isLiveObject(node));
    // The list was size, color before the call. The old size node leaves the front and the new one
    // is appended, hence color, size.
    EXPECT_EQ(namesOf(e->attributes), (std::vector<std::string>{"color", "size"}));
    EXPECT_EQ(xmltree_element_getattribute_long(e, gensym("size")), 9);
    // Setting the node that is already there must not count as a replacement, which would free the
    // very node being set.
    EXPECT_EQ(xmltree_element_setattributenode(e, other), 0); // already there: stays
    EXPECT_EQ(namesOf(e->attributes), (std::vector<std::string>{"color", "size"}));

    EXPECT_EQ(xmltree_element_removeattribute(e, gensym("color")), 0);
    EXPECT_EQ(xmltree_element_removeattribute(e, gensym("color")), -1);
    // A missing attribute reads as 0, so this getter cannot tell it from one that stores 0;
    // getattributenode looks up the node itself.
    EXPECT_EQ(xmltree_element_getattribute_long(e, gensym("missing")), 0);
    EXPECT_EQ(xmltree_element_getattribute_sym(e, gensym("missing")), gensym(""));
    object_free(e);
}

TEST_F(XmlTree, TypedAttributeArraysReadBackAndStopAtTheirLimit) {
    t_xmltree_element *e = element("e");
    const int32_t longs[] = {1, -2, 3};
    const float floats[] = {0.5f, 0.7f};
    t_symbol *syms[] = {gensym("x"), gensym("y")};
    EXPECT_EQ(xmltree_element_setattribute_long_array(e, gensym("l"), 3, longs), -1);
    EXPECT_EQ(xmltree_element_setattribute_float_array(e, gensym("f"), 2, floats), -1);
    EXPECT_EQ(xmltree_element_setattribute_sym_array(e, gensym("s"), 2, syms), -1);

    // There is room for two of the three stored values. The getter fills two and still returns 3,
    // so a caller must bound its loop by its own capacity and not by the returned count.
    t_atom_long back[2] = {};
    EXPECT_EQ(xmltree_element_getattribute_long_array(e, gensym("l"), 2, back), 3); // the full count
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[1], -2);
    float fback[2] = {};
    EXPECT_EQ(xmltree_element_getattribute_float_array(e, gensym("f"), 2, fback), 2);
    EXPECT_FLOAT_EQ(fback[1], 0.7f);
    t_symbol *sback[2] = {};
    EXPECT_EQ(xmltree_element_getattribute_sym_array(e, gensym("s"), 2, sback), 2);
    EXPECT_EQ(sback[1], gensym("y"));
    EXPECT_EQ(xmltree_element_getattribute_long_array(e, gensym("none"), 2, back), 0);

    // One element over the limit is refused as a whole rather than cut; the same buffer passed
    // with exactly XMLTREE_MAX_ARRAY elements is accepted.
    std::vector<int32_t> tooMany(XMLTREE_MAX_ARRAY + 1, 1);
    EXPECT_EQ(xmltree_node_nodevalue_long_array(e, t_atom_long(tooMany.size()), tooMany.data()), -1);
    EXPECT_EQ(xmltree_node_nodevalue_long_array(e, XMLTREE_MAX_ARRAY, tooMany.data()), 0);
    // With no room and a null buffer the call is a plain query for the count.
    EXPECT_EQ(xmltree_node_getnodevalue_long_array(e, 0, nullptr), XMLTREE_MAX_ARRAY);
    EXPECT_EQ(xmltree_node_nodevalue_long_array(nullptr, 1, longs), -1);
    // A null array is refused when the count says there is something to read; with a count of zero
    // a null array is valid and clears the value, as the next test shows.
    EXPECT_EQ(xmltree_node_nodevalue_long_array(e, 1, nullptr), -1);
    object_free(e);
}

TEST_F(XmlTree, ANodeValueReadsAsAtomsOrTextWhicheverFormItHolds) {
    t_xmltree_element *e = element("e");
    // The node keeps the text as given, and reading it as atoms parses it: 1 becomes a long, 2.5 a
    // float and foo a symbol.
    ASSERT_EQ(xmltree_node_setnodevalasstring(e, "1 2.5 foo"), 0);
    EXPECT_EQ(e->valueform, XMLTREE_VALUE_TEXT);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(xmltree_node_getnodevalue(e, &ac, &av), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_gettype(av), ATOMTYPE_LONG);
    EXPECT_EQ(atom_getlong(av), 1);
    EXPECT_EQ(atom_gettype(av + 1), ATOMTYPE_FLOAT);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 2.5);
    EXPECT_EQ(atom_getsym(av + 2), gensym("foo"));

    // Setting atoms drops the stored text, so the text read back next has to be made from the
    // atoms.
    ASSERT_EQ(xmltree_node_nodevalue(e, ac, av), 0);
    EXPECT_EQ(e->valueform, XMLTREE_VALUE_ATOMS);
    EXPECT_EQ(e->value_text, nullptr); // one form at a time
    EXPECT_EQ(valueText(e), "1 2.5 foo");
    // The node's value is read again after this, so the test relies on the node having its own
    // copy of the atoms.
    sysmem_freeptr(av);

    // Into the caller's buffers: cut to what they hold.
    char small[4];
    char *p = small;
    // The size goes in as the capacity of the buffer, terminator included: four bytes hold the
    // three characters "1 2" and the closing zero. A non-null pointer means fill this buffer, so
    // nothing is to be freed afterwards.
    t_atom_long size = sizeof small;
    ASSERT_EQ(xmltree_node_getnodevalasstring(e, &size, &p), 0);
    EXPECT_STREQ(small, "1 2");
    EXPECT_EQ(size, 4);
    t_atom one[1];
    t_atom *q = one;
    t_atom_long n = 1;
    ASSERT_EQ(xmltree_node_getnodevalue(e, &n, &q), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(atom_getlong(one), 1);

    // Zero atoms clear the value instead of storing an empty list, and the typed getters then fall
    // back to their defaults.
    ASSERT_EQ(xmltree_node_nodevalue(e, 0, nullptr), 0);
    EXPECT_EQ(e->valueform, XMLTREE_VALUE_NONE);
    EXPECT_EQ(valueText(e), "");
    EXPECT_EQ(xmltree_node_getnodevalue_long(e), 0);
    EXPECT_EQ(xmltree_node_getnodevalue_sym(e), gensym(""));
    object_free(e);
}

TEST_F(XmlTree, AtomValuesAreWrittenInTheTreesTextForm) {
    struct Case {
        const char *what;
        std::vector<t_atom> atoms;
        const char *text;
    };
    auto L = [](t_atom_long v) { t_atom a; atom_setlong(&a, v); return a; };
    auto F = [](double v) { t_atom a; atom_setfloat(&a, v); return a; };
    auto S = [](const char *v) { t_atom a; atom_setsym(&a, gensym(v)); return a; };
    // Sets the type tag and the raw word directly, for kinds of atom such as commas, semicolons
    // and numbered dollars.
    auto T = [](int16_t type, t_atom_long v) { t_atom a; a.a_type = type; a.a_w.w_long = v; return a; };
    t_atom dollsym;
    dollsym.a_type = ATOMTYPE_DOLLSYM;
    dollsym.a_w.w_sym = gensym("name");
    t_atom obj;
    atom_setobj(&obj, doc_);
    // Blanks depend on the neighbouring atoms. A named dollar joins what follows, so dollar 2,
    // dollar name and the long 3 give "$2 $name3", while a comma attaches to the word before it. A
    // whole float keeps its point, 2.0 as "2.", which sets it apart from a long. 0.7f widened to
    // double is about 0.69999999, yet it must read as "0.7".
    const Case cases[] = {
        {"floats drop trailing zeros", {F(1.5), F(2.0)}, "1.5 2."},
        {"small floats keep their digits", {F(1e-7)}, "0.0000001"},
        {"single-precision values read short", {F(double(0.7f))}, "0.7"},
        {"a comma takes the blank before it", {S("a"), T(ATOMTYPE_COMMA, 0), S("b")}, "a, b"},
        {"numbered and named dollars", {T(ATOMTYPE_DOLLAR, 2), dollsym, L(3)}, "$2 $name3"},
        {"semicolons write nothing", {L(1), T(ATOMTYPE_SEMI, 0)}, "1"},
        {"an object by its class name", {obj}, "xmltree_document"},
    };
    t_xmltree_element *e = element("e");
    for (const Case &c : cases) {
        // One element serves all rows because each call replaces the previous value. The cast is
        // there because the row is const and its data would not otherwise convert to a plain atom
        // pointer.
        xmltree_node_nodevalue(e, t_atom_long(c.atoms.size()), const_cast<t_atom *>(c.atoms.data()));
        EXPECT_EQ(valueText(e), c.text) << c.what;
    }
    object_free(e);
}

TEST_F(XmlTree, CharacterDataEditsStayWithinTheData) {
    // Each edit runs on the data "abcdef"; an edit gives the text it reads.
    using Edit = std::function<std::string(t_xmltree_charnode *)>;
    auto substring = [](t_atom_long off, t_atom_long n) -> Edit {
        // The offset and count are captured by value, because the edit runs after substring() has
        // returned. The string handed back is the caller's to free, and a null one becomes
        // "<null>" so that it can be compared.
        return [=](t_xmltree_charnode *c) {
            char *s = xmltree_charnode_substringdata(c, off, n);
            std::string out = s ? s : "<null>";
            sysmem_freeptr(s);
            return out;
        };
    };
    // Adapts edits that are judged by the node's data afterwards, so they fit the same table as
    // the substring reads.
    auto then = [](std::function<void(t_xmltree_charnode *)> change) -> Edit {
        return [=](t_xmltree_charnode *c) {
            change(c);
            return std::string(c->data);
        };
    };
    struct Case {
        const char *what;
        Edit edit;
        const char *expected;
    };
    // Out-of-range arguments are pulled into the data, not refused. A substring offset of 99 falls
    // back to the last character, index 5, and gives "f"; deleting 99 characters from offset 4
    // stops at the end and leaves "abcd"; inserting at -3 acts as inserting at 0. An insert may
    // also use offset 6, just behind the last character.
    const Case cases[] = {
        {"substring", substring(2, 3), "cde"},
        {"substring past the end", substring(4, 10), "ef"},
        {"substring from far out", substring(99, 2), "f"},
        {"delete", then([](t_xmltree_charnode *c) { xmltree_charnode_deletedata(c, 1, 2); }), "adef"},
        {"delete past the end", then([](t_xmltree_charnode *c) { xmltree_charnode_deletedata(c, 4, 99); }), "abcd"},
        {"insert at the end appends", then([](t_xmltree_charnode *c) { xmltree_charnode_insertdata(c, 6, "gh"); }),
         "abcdefgh"},
        {"insert before the start", then([](t_xmltree_charnode *c) { xmltree_charnode_insertdata(c, -3, "_"); }),
         "_abcdef"},
        {"replace", then([](t_xmltree_charnode *c) { xmltree_charnode_replacedata(c, 1, 4, "X"); }), "aXf"},
        {"append", then([](t_xmltree_charnode *c) { xmltree_charnode_appenddata(c, "!"); }), "abcdef!"},
    };
    for (const Case &c : cases) {
        // A new node for each row keeps one edit from showing up in the next.
        t_xmltree_text *t = xmltree_document_createtextnode(doc_, "abcdef");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(c.edit(t), c.expected) << c.what;
        // The length is a stored field, so every edit that changes the data has to update it as
        // well.
        EXPECT_EQ(t->length, int32_t(std::strlen(t->data))) << c.what;
        object_free(t);
    }
    // Null text still makes a usable node, but there is nothing in it to take: substring and clone
    // give null, and splitting gives 0.
    t_xmltree_text *empty = xmltree_document_createtextnode(doc_, nullptr);
    EXPECT_EQ(xmltree_charnode_substringdata(empty, 0, 1), nullptr);
    EXPECT_EQ(empty->node.name, gensym("text"));
    EXPECT_EQ(xmltree_text_splittext(empty), 0);
    EXPECT_EQ(xmltree_node_clonenode(&empty->node), nullptr);
    object_free(empty);
}

TEST_F(XmlTree, ElementsByTagNameAreFoundInDocumentOrder) {
    // All three items share one name, so the values set below tell them apart. c sits under b,
    // between a and d: a depth-first walk gives first, second, third, while a level-by-level walk
    // would put third before second.
    t_xmltree_element *a = element("item"), *b = element("group"), *c = element("item"), *d = element("item");
    xmltree_node_appendchild(root(), a);
    xmltree_node_appendchild(root(), b);
    xmltree_node_appendchild(b, c);
    xmltree_node_appendchild(root(), d);
    xmltree_node_setnodevalasstring(a, "first");
    xmltree_node_setnodevalasstring(c, "second");
    xmltree_node_setnodevalasstring(d, "third");
    t_linklist *found = xmltree_document_getelementsbytagname(doc_, gensym("item"));
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(linklist_getsize(found), 3);
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) order.push_back(valueText(static_cast<t_xmltree_node *>(linklist_getindex(found, i))));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    linklist_chuck(found);
    // No match gives null instead of an empty list, so callers must check the result before using
    // it.
    EXPECT_EQ(xmltree_document_getelementsbytagname(doc_, gensym("none")), nullptr);

    // Only direct children count here: a and d match, and c is left out because its parent is b.
    t_linklist *direct = xmltree_node_getchildrenbyname(root(), gensym("item"));
    EXPECT_EQ(linklist_getsize(direct), 2);
    linklist_chuck(direct);
    EXPECT_EQ(xmltree_node_getchildrenbyname(root(), gensym("none")), nullptr);
}

TEST_F(XmlTree, NodesAnswerTheirMessagesAndAttributes) {
    // From here the calls go by message name, and results come back as untyped pointers; an
    // integer result of 0 therefore shows as null.
    auto *e = static_cast<t_xmltree_element *>(object_method(doc_, gensym("createelement"), gensym("box")));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(object_method(doc_, gensym("appendchild"), e), nullptr); // 0
    EXPECT_EQ(object_attr_getsym(e, gensym("nodename")), gensym("box"));
    EXPECT_EQ(object_attr_getsym(e, gensym("tagname")), gensym("box"));
    EXPECT_EQ(object_attr_getsym(e, gensym("nodetype")), gensym("element"));
    EXPECT_EQ(object_attr_getobj(e, gensym("parentnode")), doc_);
    EXPECT_EQ(object_attr_getobj(doc_, gensym("firstchild")), e);

    t_atom v[2];
    atom_setlong(v, 3);
    atom_setsym(v + 1, gensym("pt"));
    ASSERT_EQ(object_attr_setvalueof(e, gensym("nodevalue"), 2, v), 0);
    EXPECT_EQ(valueAtoms(e), "3 pt");
    // The structure cannot be written through attributes.
    object_attr_setsym(e, gensym("nodename"), gensym("other"));
    // The field is read directly, so the check shows that the node itself kept its name and not
    // just that the attribute reports it.
    EXPECT_EQ(e->name, gensym("box"));

    object_attr_setsym(doc_, gensym("filename"), gensym("a.xml"));
    EXPECT_EQ(doc_->filename, gensym("a.xml"));
    // Setting the attribute with zero atoms is how the file name is cleared.
    object_attr_setvalueof(doc_, gensym("filename"), 0, nullptr);
    EXPECT_EQ(doc_->filename, gensym(""));

    auto *t = static_cast<t_xmltree_text *>(object_method(doc_, gensym("createtextnode"), "hello"));
    EXPECT_EQ(object_attr_getlong(t, gensym("length")), 5);
    object_method(t, gensym("appenddata"), "!");
    EXPECT_STREQ(t->data, "hello!");
    object_free(t);
}

TEST_F(XmlTree, SortingChildrenRelinksThem) {
    for (const char *n : {"c", "a", "b"}) xmltree_node_appendchild(root(), element(n));
    // Answers nonzero when a belongs before b. The names are compared as text, since comparing
    // symbol pointers would order them by address.
    auto byName = [](void *a, void *b) -> t_atom_long {
        return std::string(static_cast<t_xmltree_node *>(a)->name->s_name) <
               std::string(static_cast<t_xmltree_node *>(b)->name->s_name);
    };
    // The unary plus turns the captureless lambda into a plain function pointer, which can be
    // passed as a message argument.
    ASSERT_EQ(object_method(root(), gensym("sortchildnodes"), +byName), nullptr);
    EXPECT_EQ(namesOf(root()->childnodes), (std::vector<std::string>{"a", "b", "c"}));
    // A sorted list alone is not enough: the first, last and sibling pointers are separate fields
    // and must follow the new order, so they are checked from both ends.
    EXPECT_EQ(root()->firstchild->name, gensym("a"));
    EXPECT_EQ(root()->firstchild->nextsibling->name, gensym("b"));
    EXPECT_EQ(root()->lastchild->previoussibling->name, gensym("b"));
}
