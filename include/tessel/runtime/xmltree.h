/* The XML tree: an in-memory document model of six nobox classes
 * (xmltree_document, xmltree_element, xmltree_attribute, xmltree_text,
 * xmltree_comment, xmltree_cdata) whose objects share one node record after
 * the object header. A node's children and an element's attributes are
 * linked lists that own their nodes; freeing a node frees its subtree. Every
 * node carries a value held either as atoms or as text. Documents are read
 * from XML text (through Expat) and written back as indented XML. A document
 * is used by one thread at a time; child links change under the kernel's
 * global critical section. */
#ifndef TESSEL_RUNTIME_XMLTREE_H
#define TESSEL_RUNTIME_XMLTREE_H

#include "tessel/kernel/linklist.h"
#include "tessel/kernel/types.h"
#include "tessel/runtime/sysfile.h"

TESSEL_BEGIN_DECLS

/* Forms of a node value. */
enum { XMLTREE_VALUE_NONE = 0, XMLTREE_VALUE_ATOMS = 1, XMLTREE_VALUE_TEXT = 2 };

/* Typed array sets take at most this many values. */
#define XMLTREE_MAX_ARRAY 2048

typedef struct _xmltree_node {
    t_object ob;
    t_symbol *name;       /* tag, attribute name, or the kind word of a character node */
    t_atom *value_atoms;  /* kernel block, form XMLTREE_VALUE_ATOMS */
    int32_t value_count;
    char *value_text;     /* kernel block, form XMLTREE_VALUE_TEXT */
    t_symbol *kind;       /* "document", "element", "attribute", "text", "comment", "cdata" */
    struct _xmltree_node *parent;
    t_linklist *childnodes; /* made on the first child; owns them */
    struct _xmltree_node *firstchild;
    struct _xmltree_node *lastchild;
    struct _xmltree_node *previoussibling;
    struct _xmltree_node *nextsibling;
    t_linklist *attributes; /* elements only; made on the first attribute; owns them */
    struct _xmltree_node *ownerdocument; /* null for a document; does not own */
    char valueform;
} t_xmltree_node;

typedef t_xmltree_node t_xmltree_element;

typedef struct _xmltree_attribute {
    t_xmltree_node node;
    int32_t specified; /* 1 for attributes read from a file */
} t_xmltree_attribute;

/* Text, comment and CDATA nodes: their data is apart from the node value. */
typedef struct _xmltree_charnode {
    t_xmltree_node node;
    int32_t length;
    char *data; /* zero-terminated kernel block */
} t_xmltree_charnode;

typedef t_xmltree_charnode t_xmltree_text;
typedef t_xmltree_charnode t_xmltree_comment;
typedef t_xmltree_charnode t_xmltree_cdata;

typedef struct _xmltree_document {
    t_xmltree_node node;
    t_symbol *filename; /* empty until read or written */
    t_pathid path;
    t_xmltree_node *currentnode; /* while reading */
    int32_t depth;               /* while reading */
    char header;                 /* write the XML declaration */
    t_symbol *encoding;          /* "utf-8" at first */
    char instruction;            /* write the processing instruction */
    t_symbol *instruction_target;
    t_symbol *instruction_data;
    t_object *converter; /* a charset_converter during a read or write, else null */
} t_xmltree_document;

/* Class set-up, once at start-up. */
TESSEL_API void xmltree_init(void);

/* Constructors and destructors of the six classes (what object_new of the
 * class names calls). */
TESSEL_API t_xmltree_document *xmltree_document_new(void);
TESSEL_API t_xmltree_element *xmltree_element_new(void);
TESSEL_API t_xmltree_attribute *xmltree_attribute_new(void);
TESSEL_API t_xmltree_text *xmltree_text_new(void);
TESSEL_API t_xmltree_comment *xmltree_comment_new(void);
TESSEL_API t_xmltree_cdata *xmltree_cdata_new(void);
TESSEL_API void xmltree_document_free(t_xmltree_document *x);
TESSEL_API void xmltree_element_free(t_xmltree_element *x);
TESSEL_API void xmltree_attribute_free(t_xmltree_attribute *x);
TESSEL_API void xmltree_text_free(t_xmltree_text *x);
TESSEL_API void xmltree_comment_free(t_xmltree_comment *x);
TESSEL_API void xmltree_cdata_free(t_xmltree_cdata *x);

/* The node record: set up (empty name, no value, no links, the kind) and
 * freed (value, children, attributes). */
TESSEL_API void xmltree_node_new(t_xmltree_node *x, t_symbol *kind);
TESSEL_API void xmltree_node_free(t_xmltree_node *x);
TESSEL_API void xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *kind);
TESSEL_API void xmltree_charnode_free(t_xmltree_charnode *x);
/* Adds the node attributes and messages (and the character-data ones) to a
 * class. */
TESSEL_API void xmltree_node_addinterface(t_class *c);
TESSEL_API void xmltree_charnode_addinterface(t_class *c);

/* Children. A child that stands in another list is taken out of it first; a
 * node cannot become a child of itself or of its own subtree (-1). Removed
 * and replaced children are freed. */
TESSEL_API t_max_err xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child);
TESSEL_API t_max_err xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *refchild);
TESSEL_API t_max_err xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *oldchild);
TESSEL_API t_max_err xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child);
TESSEL_API t_max_err xmltree_node_removeallchildren(t_xmltree_node *x);
TESSEL_API t_atom_long xmltree_node_haschildnodes(t_xmltree_node *x);
/* Cloning is not provided: always null. */
TESSEL_API t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *x);
/* The direct children of that name, in order, in a list that does not own
 * them (free it with linklist_chuck); null when there is none. */
TESSEL_API t_linklist *xmltree_node_getchildrenbyname(t_xmltree_node *x, t_symbol *name);

/* The node value. The getters follow one rule: with *n and *p both given,
 * at most *n atoms (or *n - 1 characters and a zero) are copied into *p and
 * *n set to what was copied; otherwise *p becomes a new kernel block the
 * caller frees with sysmem_freeptr and *n its count (or length + 1). A text
 * value reads as the atoms it parses into (at most 2,048); an atom value
 * reads as its text (at most 8,191 characters). */
TESSEL_API t_max_err xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *text);
TESSEL_API t_max_err xmltree_node_getnodevalasstring(t_xmltree_node *x, t_atom_long *size, char **text);
TESSEL_API t_max_err xmltree_node_nodevalue(t_xmltree_node *x, t_atom_long argc, t_atom *argv);
TESSEL_API t_max_err xmltree_node_getnodevalue(t_xmltree_node *x, t_atom_long *argc, t_atom **argv);

/* Typed node values: sets return 0, or -1 for a null node or array (and for
 * more than XMLTREE_MAX_ARRAY values, storing nothing); gets of a missing
 * value give 0, 0.0 or the empty symbol; array gets fill at most max values
 * and return the value's full atom count. */
TESSEL_API t_max_err xmltree_node_nodevalue_long(t_xmltree_node *x, int32_t value);
TESSEL_API t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x);
TESSEL_API t_max_err xmltree_node_nodevalue_float(t_xmltree_node *x, float value);
TESSEL_API float xmltree_node_getnodevalue_float(t_xmltree_node *x);
TESSEL_API t_max_err xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *value);
TESSEL_API t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x);
TESSEL_API t_max_err xmltree_node_nodevalue_long_array(t_xmltree_node *x, t_atom_long count, const int32_t *values);
TESSEL_API t_atom_long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, t_atom_long max, t_atom_long *values);
TESSEL_API t_max_err xmltree_node_nodevalue_float_array(t_xmltree_node *x, t_atom_long count, const float *values);
TESSEL_API t_atom_long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, t_atom_long max, float *values);
TESSEL_API t_max_err xmltree_node_nodevalue_sym_array(t_xmltree_node *x, t_atom_long count, t_symbol **values);
TESSEL_API t_atom_long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, t_atom_long max, t_symbol **values);

/* Elements and their attribute nodes. setattribute returns the value
 * setter's result for an existing attribute and -1 after adding a new one. */
TESSEL_API t_max_err xmltree_element_getattribute(t_xmltree_element *x, t_symbol *name, t_atom_long *argc,
                                                  t_atom **argv);
TESSEL_API t_max_err xmltree_element_setattribute(t_xmltree_element *x, t_symbol *name, t_atom_long argc,
                                                  t_atom *argv);
TESSEL_API t_max_err xmltree_element_removeattribute(t_xmltree_element *x, t_symbol *name);
TESSEL_API t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, t_symbol *name);
TESSEL_API t_max_err xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
TESSEL_API t_max_err xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
/* The node and its descendants of that name in document order, in a list
 * that does not own them (free it with linklist_chuck); null when none. */
TESSEL_API t_linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, t_symbol *tagname);

TESSEL_API t_max_err xmltree_element_setattribute_long(t_xmltree_element *x, t_symbol *name, t_atom_long value);
TESSEL_API t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, t_symbol *name);
TESSEL_API t_max_err xmltree_element_setattribute_float(t_xmltree_element *x, t_symbol *name, float value);
TESSEL_API float xmltree_element_getattribute_float(t_xmltree_element *x, t_symbol *name);
TESSEL_API t_max_err xmltree_element_setattribute_sym(t_xmltree_element *x, t_symbol *name, t_symbol *value);
TESSEL_API t_symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, t_symbol *name);
TESSEL_API t_max_err xmltree_element_setattribute_long_array(t_xmltree_element *x, t_symbol *name,
                                                             t_atom_long count, const int32_t *values);
TESSEL_API t_atom_long xmltree_element_getattribute_long_array(t_xmltree_element *x, t_symbol *name,
                                                               t_atom_long max, t_atom_long *values);
TESSEL_API t_max_err xmltree_element_setattribute_float_array(t_xmltree_element *x, t_symbol *name,
                                                              t_atom_long count, const float *values);
TESSEL_API t_atom_long xmltree_element_getattribute_float_array(t_xmltree_element *x, t_symbol *name,
                                                                t_atom_long max, float *values);
TESSEL_API t_max_err xmltree_element_setattribute_sym_array(t_xmltree_element *x, t_symbol *name,
                                                            t_atom_long count, t_symbol **values);
TESSEL_API t_atom_long xmltree_element_getattribute_sym_array(t_xmltree_element *x, t_symbol *name,
                                                              t_atom_long max, t_symbol **values);

/* Character data (offsets and counts in bytes, limited to the data). The
 * substring is a new kernel block the caller frees; null without data. */
TESSEL_API char *xmltree_charnode_substringdata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count);
TESSEL_API t_max_err xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *text);
TESSEL_API t_max_err xmltree_charnode_insertdata(t_xmltree_charnode *x, t_atom_long offset, const char *text);
TESSEL_API t_max_err xmltree_charnode_deletedata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count);
TESSEL_API t_max_err xmltree_charnode_replacedata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count,
                                                  const char *text);
/* Splitting is not provided: nothing changes. */
TESSEL_API t_max_err xmltree_text_splittext(t_xmltree_text *x);
TESSEL_API t_max_err xmltree_cdata_splittext(t_xmltree_cdata *x);

/* List searches: 1 when the symbol is not null and is the node's name. */
TESSEL_API t_atom_long xmltree_attr_symcompare(t_xmltree_node *x, t_symbol *name);
TESSEL_API t_atom_long xmltree_element_symcompare(t_xmltree_node *x, t_symbol *name);

/* Document factory: a new node of the class with its name or data and the
 * owner document, inserted nowhere (the caller frees it with object_free
 * until it is inserted). */
TESSEL_API t_xmltree_element *xmltree_document_createelement(t_xmltree_document *x, t_symbol *tagname);
TESSEL_API t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *text);
TESSEL_API t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *text);
TESSEL_API t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *text);
TESSEL_API t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name);
TESSEL_API t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *tagname);

/* The setter of the "filename" attribute: no value sets the empty symbol. */
TESSEL_API t_max_err xmltree_document_filename(t_xmltree_document *x, t_object *attr, t_atom_long argc, t_atom *argv);

/* Reading replaces the document's children with the file's nodes: 0; -1
 * when the file is not found or cannot be read or parsed (the parser's
 * error is posted with its byte offset and line); -4 when no parser could
 * be made. */
TESSEL_API t_max_err xmltree_document_read(t_xmltree_document *x, t_symbol *filename);
/* Parses a buffer of XML text, appending its nodes after the document's
 * existing children; results as for reading. */
TESSEL_API t_max_err xmltree_document_readbuffer(t_xmltree_document *x, const char *text, t_atom_long length);
/* Writes the document as XML text into the file of that name in the
 * default path. */
TESSEL_API void xmltree_document_write(t_xmltree_document *x, t_symbol *filename);
/* Posts the element outline. */
TESSEL_API void xmltree_document_print(t_xmltree_document *x);
/* The declaration: one of "utf-8", "utf-16", "iso-8859-1", "us-ascii" sets
 * the header flag and keeps the encoding; any other clears the flag and
 * sets "utf-8". */
TESSEL_API void xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding);
TESSEL_API void xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target,
                                                            t_symbol *data);
/* Writes a node and its subtree at a depth (tabs of indentation). */
TESSEL_API t_max_err xmltree_node_write(t_xmltree_node *x, t_sysfile *f, t_atom_long depth);

/* Expat's callbacks, with the document first. */
TESSEL_API void xmltree_document_xmlparse_element_start(t_xmltree_document *x, const char *name, const char **attrs);
TESSEL_API void xmltree_document_xmlparse_element_end(t_xmltree_document *x, const char *name);
TESSEL_API void xmltree_document_xmlparse_characterdata(t_xmltree_document *x, const char *text, int len);
TESSEL_API void xmltree_document_xmlparse_comment(t_xmltree_document *x, const char *text);
TESSEL_API void xmltree_document_xmlparse_cdata_start(t_xmltree_document *x);
TESSEL_API void xmltree_document_xmlparse_cdata_end(t_xmltree_document *x);
TESSEL_API void xmltree_document_xmlparse_default(t_xmltree_document *x, const char *text, int len);
TESSEL_API void xmltree_document_xmlparse_doctype_start(t_xmltree_document *x, const char *name, const char *sysid,
                                                        const char *pubid, int has_internal_subset);
TESSEL_API void xmltree_document_xmlparse_doctype_end(t_xmltree_document *x);

/* Text gathering for a list walk: appends the text of a text node (blanks
 * folded, double quotes as apostrophes) to the record. */
typedef struct _xmltree_textgather {
    char *text;
    t_atom_long capacity;
    t_atom_long length;
} t_xmltree_textgather;
TESSEL_API void xmltree_text_gather(t_xmltree_node *x, t_xmltree_textgather *out);

TESSEL_END_DECLS

#endif
