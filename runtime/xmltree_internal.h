// Inside view of the XML tree: the names its files share, the classes, and
// the helpers the reader and writer use on node values and subtrees.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "tessel/runtime/xmltree.h"

namespace tessel::runtime::xml {

struct Names {
    t_symbol *empty, *nobox;
    t_symbol *document, *element, *attribute, *text, *comment, *cdata; // kind words
    t_symbol *documentClass, *elementClass, *attributeClass, *textClass, *commentClass, *cdataClass;
    t_symbol *utf8, *utf16, *latin1, *ascii, *convert;
};
// Made on first use; xmltree_init makes them before any node exists. A
// read asks for them millions of times: once made, they are one load.
const Names &makeNames();
extern std::atomic<const Names *> madeNames;
inline const Names &names() {
    const Names *n = madeNames.load(std::memory_order_acquire);
    return n ? *n : makeNames();
}

// A new node of a class of the tree, made by name in the nobox namespace,
// with its owner document; null when the class is not registered.
t_xmltree_node *makeNode(t_symbol *className, t_xmltree_document *owner);

// While a read of the document runs on this thread, the node classes are
// those found by name when it began.
class ReadClasses {
public:
    explicit ReadClasses(t_xmltree_document *doc);
    ~ReadClasses();
    ReadClasses(const ReadClasses &) = delete;
    ReadClasses &operator=(const ReadClasses &) = delete;
    t_xmltree_document *document() const { return document_; }
    t_class *classFor(t_symbol *className) const;

private:
    static constexpr int kKinds = 5;
    t_xmltree_document *document_;
    const ReadClasses *outer_;
    t_symbol *names_[kKinds];
    t_class *classes_[kKinds];
};

bool isCharNode(const t_xmltree_node *x);
inline bool isKind(const t_xmltree_node *x, t_symbol *kind) { return x && x->kind == kind; }

// The node value as atoms (a text value parsed), whatever its form.
std::vector<t_atom> valueAtoms(t_xmltree_node *x);
// The node value as text, whatever its form; empty for no value.
std::string valueText(t_xmltree_node *x);
// Atoms as the text form of a node value.
std::string atomsText(const t_atom *av, t_atom_long ac);

// Replaces the data of a character node (length bytes, a zero added).
// False when no block could be had (the data is then unchanged).
bool setCharData(t_xmltree_charnode *x, const char *bytes, size_t length);
// Appends length bytes to the data of a character node (0, or the error of
// xmltree_charnode_appenddata).
t_max_err appendCharData(t_xmltree_charnode *x, const char *bytes, size_t length);

// Appends an attribute node that stands in no element to an element that
// has no attribute of its name (what setattributenode does once it has
// checked both): 0, or -1 when no list could be made.
t_max_err appendFreshAttribute(t_xmltree_element *x, t_xmltree_attribute *attr);

// The same links as appendchild and appendFreshAttribute, for a read that
// builds a subtree nothing outside it can reach yet (its top is linked into
// the document only when its end comes): x and every list below it were
// made by the read, so no one else can hold them, and the locks are left
// out. The child stands in no list. False when no list could be made.
bool appendPrivateChild(t_xmltree_node *x, t_xmltree_node *child);
bool appendPrivateAttribute(t_xmltree_element *x, t_xmltree_attribute *attr);

// Takes a node out of the child or attribute list it stands in, without
// freeing it.
void detachNode(t_xmltree_node *x);

// The children of a node in list order (a snapshot).
std::vector<t_xmltree_node *> children(t_xmltree_node *x);
std::vector<t_xmltree_node *> attributeNodes(t_xmltree_node *x);

// Frees every child of the document (reading replaces them).
void removeAllChildren(t_xmltree_node *x);

// The tree's constructors set every field of their records: the class's
// objects are not cleared first.
void setsEveryField(t_class *c);

// An attribute that reflects the tree: it reads, and its setter refuses.
void addReadOnlyAttr(t_class *c, const char *name, const char *type, size_t offset);

// The document as the bytes of its file: declaration, instruction and
// children, in the document's encoding. False when they cannot be encoded.
bool documentText(t_xmltree_document *x, std::string *bytes);

// The messages of the document class that reading and writing answer.
void addDocumentIoMethods(t_class *c);

// Class set-up of the element and attribute classes and of the character
// node classes.
void elementClassesInit();
void charNodeClassesInit();

} // namespace tessel::runtime::xml
