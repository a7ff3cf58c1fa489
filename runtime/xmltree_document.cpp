// XML tree documents: the document class with its node factory, its file
// name, declaration and processing instruction, and the set-up of all six
// tree classes.
#include <cstring>

#include "kernel/char_class.h"
#include "runtime/xmltree_internal.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::runtime::xml;

namespace {

// Set as the last step of xmltree_init, so a non-null value also says that the set-up has run to
// its end.
t_class *documentClass = nullptr;

template <typename T>
T *make(t_symbol *className, t_xmltree_document *doc) {
    // A node is made only for a document; a null one gives null here, so the factory methods below
    // need no test of their own.
    return doc ? reinterpret_cast<T *>(makeNode(className, doc)) : nullptr;
}

// Makes a character node and fills it. T must be one of the character node types, since the text
// goes in through setCharData.
template <typename T>
T *makeWithData(t_symbol *className, t_xmltree_document *doc, const char *text) {
    T *x = make<T>(className, doc);
    // A null text is allowed and leaves the node without data. If the text cannot be stored the
    // new node is freed, so a caller gets either a complete node or null.
    if (x && text && !setCharData(x, text, std::strlen(text))) {
        object_free(x);
        return nullptr;
    }
    return x;
}

} // namespace

// Starts a document without declaration or instruction, in UTF-8. The symbol fields get the empty
// symbol or a known name instead of null; documentText reads the encoding's name without a test
// when a header is set.
t_xmltree_document *xmltree_document_new(void) {
    auto *x = documentClass ? static_cast<t_xmltree_document *>(object_alloc(documentClass)) : nullptr;
    if (!x) return nullptr;
    const Names &n = names();
    xmltree_node_new(&x->node, n.document);
    x->filename = n.empty;
    x->path = 0;
    x->currentnode = nullptr;
    x->depth = 0;
    x->header = 0;
    x->encoding = n.utf8;
    x->instruction = 0;
    x->instruction_target = n.empty;
    x->instruction_data = n.empty;
    // Must start as null, because documentText and xmltree_document_free both free a converter
    // they find here.
    x->converter = nullptr;
    return x;
}

void xmltree_document_free(t_xmltree_document *x) {
    if (!x) return;
    if (x->converter) object_free(x->converter);
    x->converter = nullptr;
    xmltree_node_free(&x->node);
}

t_xmltree_element *xmltree_document_createelement(t_xmltree_document *x, t_symbol *tagname) {
    auto *e = make<t_xmltree_element>(names().elementClass, x);
    // Without a tag name the element keeps the name it was created with.
    if (e && tagname) e->name = tagname;
    return e;
}

t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *text) {
    return makeWithData<t_xmltree_text>(names().textClass, x, text);
}

t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *text) {
    return makeWithData<t_xmltree_comment>(names().commentClass, x, text);
}

t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *text) {
    return makeWithData<t_xmltree_cdata>(names().cdataClass, x, text);
}

t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name) {
    auto *a = make<t_xmltree_attribute>(names().attributeClass, x);
    // The name sits in the embedded node here, while an element is itself the node. Without a name
    // the one from creation stays.
    if (a && name) a->node.name = name;
    return a;
}

t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *tagname) {
    // The search starts at the document's own node and returns null when nothing matches.
    return x ? xmltree_element_getelementsbytagname(&x->node, tagname) : nullptr;
}

// Setter of the "filename" attribute. It takes the first atom if that is a symbol; no atoms or
// another type reset the name to empty and still report success. The stored path is left alone.
t_max_err xmltree_document_filename(t_xmltree_document *x, t_object *, t_atom_long argc, t_atom *argv) {
    if (!x) return -1;
    x->filename = argc > 0 && argv && argv[0].a_type == ATOMTYPE_SYM ? argv[0].a_w.w_sym : names().empty;
    return 0;
}

// Turns the declaration on for one of four known encodings. The known symbol is stored because
// documentText compares the encoding with names().utf8 by pointer, to decide whether the text
// needs converting.
void xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding) {
    if (!x) return;
    const Names &n = names();
    // Encoding names are compared as XML compares them, without regard to
    // case; the tree keeps the known name.
    for (t_symbol *known : {n.utf8, n.utf16, n.latin1, n.ascii}) {
        if (encoding && tessel::kernel::equalsIgnoringCase(encoding->s_name, known->s_name)) {
            x->header = 1;
            x->encoding = known;
            return;
        }
    }
    // Reached with a null or unknown encoding: a declaration set earlier is switched off again and
    // the document goes back to UTF-8.
    x->header = 0;
    x->encoding = n.utf8;
}

// A document holds one instruction, so a second call replaces the first. Target "a" and data "b"
// are written as <?a b?>, after the declaration if there is one.
void xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target, t_symbol *data) {
    if (!x) return;
    x->instruction = 1;
    x->instruction_target = target ? target : names().empty;
    x->instruction_data = data ? data : names().empty;
}

void xmltree_init(void) {
    // Repeated calls do nothing once the set-up has finished; after a failure with the document
    // class the pointer is still null and the next call tries again.
    if (documentClass) return;
    const Names &n = names();
    t_class *c = class_new(n.documentClass->s_name, reinterpret_cast<method>(xmltree_document_new),
                           reinterpret_cast<method>(xmltree_document_free), int32_t(sizeof(t_xmltree_document)),
                           nullptr, 0);
    if (!c) return;
    setsEveryField(c);
    xmltree_node_addinterface(c);
    // Only the setter is special; the value itself lives in the struct at the given offset.
    class_addattr(c, attr_offset_new("filename", gensym("symbol"), 0, nullptr,
                                     reinterpret_cast<method>(xmltree_document_filename),
                                     int32_t(offsetof(t_xmltree_document, filename))));
    struct M {
        method m;
        const char *name;
    };
    for (M m : {M{reinterpret_cast<method>(xmltree_document_createelement), "createelement"},
                M{reinterpret_cast<method>(xmltree_document_createtextnode), "createtextnode"},
                M{reinterpret_cast<method>(xmltree_document_createcomment), "createcomment"},
                M{reinterpret_cast<method>(xmltree_document_createcdatasection), "createcdatasection"},
                M{reinterpret_cast<method>(xmltree_document_createattribute), "createattribute"},
                M{reinterpret_cast<method>(xmltree_document_getelementsbytagname), "getelementsbytagname"}})
        class_addmethod(c, m.m, m.name, ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(xmltree_document_createheader), "createheader", ATOMTYPE_SYM, 0);
    class_addmethod(c, reinterpret_cast<method>(xmltree_document_createprocessinginstruction),
                    "createprocessinginstruction", ATOMTYPE_SYM, ATOMTYPE_SYM, 0);
    addDocumentIoMethods(c);
    // Attributes and methods are all added before this registration. If it fails, the element and
    // character classes are not set up either.
    if (class_register(n.nobox, c) != 0) return;
    elementClassesInit();
    charNodeClassesInit();
    documentClass = c;
}
