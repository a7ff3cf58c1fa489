// Reading XML into a tree: Expat parses the whole text in one call and its
// callbacks build the nodes under the document's current node. Expat hands
// every text over in UTF-8 whatever the file's declared encoding, so the
// text goes into the tree as it comes.
#include <expat.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/file_services.h"
#include "kernel/memory.h"
#include "runtime/path_services.h"
#include "runtime/xmltree_internal.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/utf.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

using namespace tessel::runtime::xml;

namespace {

t_xmltree_node *current(t_xmltree_document *x) { return x->currentnode ? x->currentnode : &x->node; }

void enter(t_xmltree_document *x, t_xmltree_node *n) {
    ++x->depth;
    x->currentnode = n;
}

void leave(t_xmltree_document *x) {
    t_xmltree_node *n = current(x);
    if (n == &x->node) return; // unbalanced ends never climb above the document
    --x->depth;
    x->currentnode = n->parent ? n->parent : &x->node;
}

// A parse in progress. A top-level element is linked into the document
// only when its end comes (or the parse stops short): until then nothing
// outside the parse can reach it or anything made below it, and the nodes
// go into their lists without the locks. Nothing else joins the document
// meanwhile, so the order of its children is the same either way.
// Tag and attribute names come again and again, mostly from the same
// places of the parser's memory: the read keeps the symbols of the last
// ones by the address of the name, and takes one only when its text is
// still the name's.
class NameCache {
public:
    t_symbol *operator()(const char *name) {
        Entry &e = entries_[(reinterpret_cast<uintptr_t>(name) >> 3) % kEntries];
        if (e.at == name && std::strcmp(e.symbol->s_name, name) == 0) return e.symbol;
        t_symbol *s = gensym(name);
        if (s) e = {name, s};
        return s;
    }

private:
    static constexpr size_t kEntries = 64;
    struct Entry {
        const char *at;
        t_symbol *symbol;
    };
    Entry entries_[kEntries] = {};
};

struct Read {
    explicit Read(t_xmltree_document *d) : doc(d) {}
    t_xmltree_document *doc;
    t_xmltree_node *top = nullptr; // the top-level element kept back, while its content is read
    NameCache names;
};

Read *readOf(void *ud) { return static_cast<Read *>(ud); }

// Links a node made by the read under the current node; frees it when it
// cannot be linked. False then.
bool link(Read *r, t_xmltree_node *n) {
    t_xmltree_node *cur = current(r->doc);
    bool linked = r->top ? appendPrivateChild(cur, n) : xmltree_node_appendchild(cur, n) == 0;
    if (!linked) object_free(n);
    return linked;
}

// The top-level element joins the document.
void linkTop(Read *r) {
    t_xmltree_node *top = r->top;
    r->top = nullptr;
    if (top && xmltree_node_appendchild(&r->doc->node, top) != 0) object_free(top);
}

void appendTo(t_xmltree_document *x, t_xmltree_node *n) {
    if (n && xmltree_node_appendchild(current(x), n) != 0) object_free(n);
}

// Expat's callbacks, with the read as user data.
void XMLCALL onXmlDecl(void *ud, const XML_Char *, const XML_Char *encoding, int) {
    xmltree_document_createheader(readOf(ud)->doc, encoding ? gensym(encoding) : names().utf8);
}
void readElementStart(Read *r, const char *name, const char **attrs);
void characterData(t_xmltree_document *x, const char *text, size_t n, Read *r);

void XMLCALL onStart(void *ud, const XML_Char *name, const XML_Char **attrs) {
    readElementStart(readOf(ud), name, attrs);
}
void XMLCALL onEnd(void *ud, const XML_Char *) {
    Read *r = readOf(ud);
    bool closesTop = r->top && current(r->doc) == r->top;
    leave(r->doc);
    if (closesTop) linkTop(r);
}
// Expat's pieces of text never hold a zero byte (a document cannot).
void XMLCALL onCharacters(void *ud, const XML_Char *s, int len) {
    if (s && len > 0) characterData(readOf(ud)->doc, s, size_t(len), readOf(ud));
}
void XMLCALL onComment(void *ud, const XML_Char *s) {
    Read *r = readOf(ud);
    if (t_xmltree_comment *c = xmltree_document_createcomment(r->doc, s ? s : "")) link(r, &c->node);
}
void XMLCALL onCdataStart(void *ud) {
    Read *r = readOf(ud);
    t_xmltree_cdata *c = xmltree_document_createcdatasection(r->doc, nullptr);
    if (c && link(r, &c->node)) enter(r->doc, &c->node);
}
void XMLCALL onCdataEnd(void *ud) { xmltree_document_xmlparse_cdata_end(readOf(ud)->doc); }
void XMLCALL onDefault(void *ud, const XML_Char *s, int len) {
    xmltree_document_xmlparse_default(readOf(ud)->doc, s, len);
}
void XMLCALL onDoctypeStart(void *ud, const XML_Char *name, const XML_Char *sysid, const XML_Char *pubid, int sub) {
    xmltree_document_xmlparse_doctype_start(readOf(ud)->doc, name, sysid, pubid, sub);
}
void XMLCALL onDoctypeEnd(void *ud) { xmltree_document_xmlparse_doctype_end(readOf(ud)->doc); }
void XMLCALL onInstruction(void *ud, const XML_Char *target, const XML_Char *data) {
    xmltree_document_createprocessinginstruction(readOf(ud)->doc, gensym(target), gensym(data ? data : ""));
}

// The line of the offset and its text from the offset on (at most 255
// bytes, to the end of the text, a zero byte, CR or LF).
void postErrorLine(const char *text, size_t length, size_t offset) {
    if (offset > length) offset = length;
    int line = 1;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') ++line;
    size_t end = offset;
    while (end < length && end - offset < 255 && text[end] && text[end] != '\r' && text[end] != '\n') ++end;
    std::string piece(text + offset, end - offset);
    error("line (%d): %s", line, piece.c_str());
}

// Parses into the document; path names the file in messages, or null.
t_max_err parse(t_xmltree_document *x, const char *text, size_t length, const char *path) {
    x->currentnode = &x->node;
    x->depth = 0;
    XML_Parser p = XML_ParserCreate(nullptr);
    if (!p) {
        error("xmltree_document: could not allocate memory for parser");
        return KERNEL_ERR_OUT_OF_MEM;
    }
    Read read{x};
    XML_SetUserData(p, &read);
    XML_SetXmlDeclHandler(p, onXmlDecl);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetDefaultHandler(p, onDefault);
    XML_SetCharacterDataHandler(p, onCharacters);
    XML_SetCommentHandler(p, onComment);
    XML_SetDoctypeDeclHandler(p, onDoctypeStart, onDoctypeEnd);
    XML_SetCdataSectionHandler(p, onCdataStart, onCdataEnd);
    XML_SetProcessingInstructionHandler(p, onInstruction);

    t_max_err result = 0;
    // Expat takes an int length: longer texts go in pieces, the last final.
    size_t done = 0;
    XML_Status status = XML_STATUS_OK;
    {
        // A document's nodes, their values and lists are made here by the
        // hundred thousand and mostly freed together: they come from an
        // arena instead of the heap one by one.
        tessel::kernel::BlockArenaScope arena;
        ReadClasses classes(x);
        do {
            size_t piece = std::min<size_t>(length - done, size_t(INT32_MAX) / 2);
            bool last = done + piece >= length;
            status = XML_Parse(p, text + done, int(piece), last);
            done += piece;
            if (last) break;
        } while (status == XML_STATUS_OK);
        // A parse that stops short leaves what it read in the document.
        linkTop(&read);
    }
    if (status != XML_STATUS_OK) {
        XML_Error code = XML_GetErrorCode(p);
        XML_Index index = XML_GetCurrentByteIndex(p);
        size_t offset = index < 0 ? 0 : size_t(index);
        const XML_LChar *message = XML_ErrorString(code);
        if (path)
            error("xmltree_document: error reading file %s at byte offset %lld / %s", path, (long long)offset,
                  message ? message : "");
        else
            error("xmltree_document: error reading buffer at byte offset %lld / %s", (long long)offset,
                  message ? message : "");
        postErrorLine(text, length, offset);
        result = -1;
    }
    XML_ParserFree(p);
    x->currentnode = nullptr;
    x->depth = 0;
    return result;
}

// The file to read: the name (normalised) in the default path, where an
// absolute name stands for itself.
bool locate(const char *name, t_pathid *path, std::string *normalised) {
    char *nfc = nullptr;
    int64_t size = 0;
    size_t n = std::min<size_t>(std::strlen(name), 2047);
    if (charset_utf8_normalize(name, int64_t(n), &nfc, &size) && nfc) {
        normalised->assign(nfc);
        sysmem_freeptr(nfc);
    } else {
        normalised->assign(name, n);
    }
    // The container being loaded first, then the current project or,
    // without one, the search path (which takes full paths as they are).
    char buffer[tessel::runtime::kPathChars] = {};
    std::strncpy(buffer, normalised->c_str(), sizeof buffer - 1);
    *path = 0;
    t_fourcc type = 0;
    if (tessel::runtime::pathLocate(buffer, path, &type) != 0) return false;
    normalised->assign(buffer);
    return true;
}

// How the file's text is read: line ends made line feeds, no character-set
// step. A document in UTF-16 is read as it stands: half of its characters'
// bytes may be 0x0D (U+010D, U+4E0D, ...), and a conversion of line ends
// byte by byte turns them into other characters. Expat ends its lines
// itself, in every encoding. The first two bytes tell: a byte-order mark,
// or the '<' every document starts with as a 16-bit unit.
uint32_t textFlags(t_sysfile *f) {
    unsigned char head[2] = {};
    uint64_t n = sizeof head;
    const bool read = sysfile_read(f, &n, head) == 0 && n == sizeof head;
    sysfile_seek(f, 0);
    const bool utf16 = read && ((head[0] == 0xFE && head[1] == 0xFF) || (head[0] == 0xFF && head[1] == 0xFE) ||
                                (head[0] == 0 && head[1] == '<') || (head[0] == '<' && head[1] == 0));
    return utf16 ? SYSFILE_TEXT_KEEPCHARSET : SYSFILE_TEXT_LF | SYSFILE_TEXT_KEEPCHARSET;
}

} // namespace

// ---- the callbacks ----

namespace {

// The document's parse interface: the attributes of a tag may name one twice.
void elementStart(t_xmltree_document *x, const char *name, const char **attrs) {
    if (!x || !name) return;
    t_xmltree_element *e = xmltree_document_createelement(x, gensym(name));
    if (!e) return;
    if (xmltree_node_appendchild(current(x), e) != 0) {
        object_free(e);
        return;
    }
    enter(x, e);
    for (const char **a = attrs; a && a[0] && a[1]; a += 2) {
        t_xmltree_attribute *at = xmltree_document_createattribute(x, gensym(a[0]));
        if (!at) continue;
        xmltree_node_setnodevalasstring(&at->node, a[1]);
        at->specified = 1;
        if (xmltree_element_setattributenode(e, at) != 0) object_free(at);
    }
}

// Expat refuses a tag that names an attribute twice, so its attributes go
// in without the search for one of the same name.
void readElementStart(Read *r, const char *name, const char **attrs) {
    t_xmltree_document *x = r->doc;
    if (!name) return;
    t_xmltree_element *e = xmltree_document_createelement(x, r->names(name));
    if (!e) return;
    if (current(x) == &x->node) {
        linkTop(r); // none is kept back by now: the one before has ended
        r->top = e; // linked at its end
    } else if (!link(r, e)) {
        return;
    }
    enter(x, e);
    for (const char **a = attrs; a && a[0] && a[1]; a += 2) {
        t_xmltree_attribute *at = xmltree_document_createattribute(x, r->names(a[0]));
        if (!at) continue;
        xmltree_node_setnodevalasstring(&at->node, a[1]);
        at->specified = 1;
        if (!appendPrivateAttribute(e, at)) object_free(at);
    }
}

// Text under the current node; r is the read in progress, or null for a
// caller of the document's parse interface.
void characterData(t_xmltree_document *x, const char *text, size_t n, Read *r) {
    t_xmltree_node *cur = current(x);
    if (isKind(cur, names().cdata)) {
        appendCharData(reinterpret_cast<t_xmltree_charnode *>(cur), text, n);
        return;
    }
    // The pieces of one run of text make one node.
    if (cur->lastchild && isKind(cur->lastchild, names().text)) {
        appendCharData(reinterpret_cast<t_xmltree_charnode *>(cur->lastchild), text, n);
        return;
    }
    t_xmltree_text *t = xmltree_document_createtextnode(x, nullptr);
    if (t && !setCharData(t, text, n)) {
        object_free(t);
        t = nullptr;
    }
    if (!t) return;
    if (r) link(r, &t->node);
    else appendTo(x, &t->node);
}

} // namespace

void xmltree_document_xmlparse_element_start(t_xmltree_document *x, const char *name, const char **attrs) {
    elementStart(x, name, attrs);
}

void xmltree_document_xmlparse_element_end(t_xmltree_document *x, const char *) {
    if (x) leave(x);
}

void xmltree_document_xmlparse_characterdata(t_xmltree_document *x, const char *text, int len) {
    if (!x || !text || len <= 0) return;
    // The piece is taken to its first zero byte, as a text.
    characterData(x, text, strnlen(text, size_t(len)), nullptr);
}

void xmltree_document_xmlparse_comment(t_xmltree_document *x, const char *text) {
    if (!x) return;
    t_xmltree_comment *c = xmltree_document_createcomment(x, text ? text : "");
    appendTo(x, c ? &c->node : nullptr);
}

void xmltree_document_xmlparse_cdata_start(t_xmltree_document *x) {
    if (!x) return;
    t_xmltree_cdata *c = xmltree_document_createcdatasection(x, nullptr);
    if (!c) return;
    if (xmltree_node_appendchild(current(x), &c->node) != 0) {
        object_free(c);
        return;
    }
    enter(x, &c->node);
}

void xmltree_document_xmlparse_cdata_end(t_xmltree_document *x) {
    if (x && isKind(current(x), names().cdata)) leave(x);
}

// Registered so that references to entities of the document type are not
// expanded: they arrive here and are dropped.
void xmltree_document_xmlparse_default(t_xmltree_document *, const char *, int) {}
void xmltree_document_xmlparse_doctype_start(t_xmltree_document *, const char *, const char *, const char *, int) {}
void xmltree_document_xmlparse_doctype_end(t_xmltree_document *) {}

// ---- reading ----

t_max_err xmltree_document_readbuffer(t_xmltree_document *x, const char *text, t_atom_long length) {
    if (!x || !text || length < 0) return -1;
    return parse(x, text, size_t(length), nullptr);
}

t_max_err xmltree_document_read(t_xmltree_document *x, t_symbol *filename) {
    if (!x) return -1;
    t_pathid path = 0;
    std::string name;
    if (!filename || !*filename->s_name) {
        // Without a name the open dialog asks for the file.
        char chosen[tessel::runtime::kPathChars] = "";
        t_fourcc type = 0;
        if (tessel::runtime::pathOpenDialog(chosen, &path, &type) != 0) return -1;
        name = chosen;
    } else if (!locate(filename->s_name, &path, &name)) {
        return -1;
    }
    t_sysfile *f = nullptr;
    if (tessel::kernel::fileOpen(name.c_str(), path, &f, tessel::kernel::kFileReadPermission) != 0 || !f) return -1;
    x->path = path;
    x->filename = gensym(name.c_str());
    std::string full;
    if (!tessel::runtime::pathFilePath(name.c_str(), path, &full)) full = name;

    removeAllChildren(&x->node);
    t_handle h = sysmem_newhandle(0);
    if (!h) {
        error("xmltree_document: could not allocate buffer for reading file");
        sysfile_close(f);
        return -1;
    }
    t_max_err result = -1;
    const uint32_t flags = textFlags(f);
    const bool read = sysfile_readtextfile(f, h, 0, flags) == 0;
    // A text that ends in a zero byte gets no terminator of its own. In
    // UTF-16 that byte is half of the last character ('>' is 3E 00 in
    // little-endian order) and belongs to the text; other texts are taken
    // to it, as ever.
    const size_t wideLength = read ? sysmem_handlesize(h) : 0;
    if (read && sysmem_nullterminatehandle(h) == 0) {
        const size_t length = (flags & SYSFILE_TEXT_LF) ? sysmem_handlesize(h) - 1 : wideLength;
        result = parse(x, *h, length, full.c_str());
    } else {
        error("xmltree_document: could not allocate buffer for reading file");
    }
    sysmem_freehandle(h);
    sysfile_close(f);
    return result;
}

namespace tessel::runtime::xml {

void xmlWriterMethodsInit(t_class *c);

void addDocumentIoMethods(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(xmltree_document_read), "read", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, reinterpret_cast<method>(xmltree_document_readbuffer), "readbuffer", ATOMTYPE_CANT, 0);
    xmlWriterMethodsInit(c);
}

} // namespace tessel::runtime::xml
