// XML tree character nodes: text, comment and CDATA nodes, whose data (a
// zero-terminated byte string apart from the node value) is edited by byte
// offsets that are always limited to the data.
#include <algorithm>
#include <cstring>

#include "runtime/xmltree_internal.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::runtime::xml;

namespace tessel::runtime::xml {

// Replaces the whole text with a copy of length bytes and a closing zero. The length is kept apart
// from the block, so the bytes may themselves contain zeros. On false the node still holds its old
// text.
bool setCharData(t_xmltree_charnode *x, const char *bytes, size_t length) {
    // The longest text is INT32_MAX - 1 bytes, so that the length and the length plus its closing
    // zero both fit an int32_t.
    if (length > size_t(INT32_MAX) - 1) return false;
    // Blocks take their room in steps of 16 bytes: asking for the whole step
    // costs nothing and lets the next piece of a text (a parser hands a run
    // of blanks over in several) be appended where it stands.
    auto *block = static_cast<char *>(sysmem_newptr((length + 1 + 15) & ~size_t(15)));
    // The rounding above turns a 5-byte text into a request for 16 bytes (21 rounded down) and a
    // 16-byte text into one for 32.
    if (!block) return false;
    if (length) std::memcpy(block, bytes, length);
    block[length] = '\0';
    // The old block is given up after the copy, so bytes may point into the node's own text.
    sysmem_freeptr(x->data);
    x->data = block;
    x->length = int32_t(length);
    return true;
}

} // namespace tessel::runtime::xml

namespace {

// Insert and delete edit this copy and hand it to setCharData, so the node's block stays as it is
// until the new one is ready. No block or a negative length counts as empty text.
std::string dataOf(const t_xmltree_charnode *x) {
    return x->data ? std::string(x->data, size_t(std::max<int32_t>(x->length, 0))) : std::string();
}

// std::clamp needs an upper bound that is not below the lower one, so hi is raised to lo first:
// clampTo(7, 0, -1) gives 0.
t_atom_long clampTo(t_atom_long v, t_atom_long lo, t_atom_long hi) { return std::clamp(v, lo, std::max(lo, hi)); }

} // namespace

void xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *kind) {
    if (!x) return;
    xmltree_node_new(&x->node, kind);
    // Set after xmltree_node_new, so that it stands whatever name that call gives the node.
    x->node.name = kind; // a character node is named by its kind word
    x->length = 0;
    // Must be null before the first edit: setCharData frees the old pointer, and appendCharData
    // takes a non-null one for a block it can grow.
    x->data = nullptr;
}

void xmltree_charnode_free(t_xmltree_charnode *x) {
    if (!x) return;
    sysmem_freeptr(x->data);
    x->data = nullptr;
    x->length = 0;
    xmltree_node_free(&x->node);
}

// Returns a new zero-terminated block that the caller must free with sysmem_freeptr, or null when
// the node has no text or memory runs out.
char *xmltree_charnode_substringdata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count) {
    if (!x || !x->data || x->length <= 0) return nullptr;
    t_atom_long len = x->length;
    // The offset stops at the last byte, not behind it. For "hello" with offset 9 and count 3 the
    // offset becomes 4 and the count 1, which gives "o"; a negative count gives an empty string.
    offset = clampTo(offset, 0, len - 1);
    count = clampTo(count, 0, len - offset);
    auto *out = static_cast<char *>(sysmem_newptr(size_t(count) + 1));
    if (!out) return nullptr;
    std::memcpy(out, x->data + offset, size_t(count));
    out[count] = '\0';
    return out;
}

// Appending grows the block by half again when it is full, so a text that
// arrives in many pieces is not copied once per piece.
t_max_err xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *text) {
    if (!x) return -1;
    return appendCharData(x, text, text ? std::strlen(text) : 0);
}

namespace tessel::runtime::xml {

// Adds bytes at the end, in place where the block has room. With nothing to add, a node without
// data still gets a block holding an empty string.
t_max_err appendCharData(t_xmltree_charnode *x, const char *text, size_t add) {
    size_t len = x->data ? size_t(std::max<int32_t>(x->length, 0)) : 0;
    if (len + add > size_t(INT32_MAX) - 1) return -1;
    if (!x->data || sysmem_ptrsize(x->data) < len + add + 1) {
        // The larger of the exact need and the half-again size wins: a full text of 100 bytes that
        // gets 1 more asks for 166 bytes, while one that gets 200 more asks for 301.
        size_t want = std::max(len + add + 1, len + len / 2 + 16);
        char *grown = x->data ? sysmem_resizeptr(x->data, want) : static_cast<char *>(sysmem_newptr(want));
        // The fields are set only after this test, so a failed growth changes neither the data
        // pointer nor the length.
        if (!grown) return KERNEL_ERR_OUT_OF_MEM;
        x->data = grown;
    }
    if (add) std::memcpy(x->data + len, text, add);
    x->data[len + add] = '\0';
    x->length = int32_t(len + add);
    return 0;
}

} // namespace tessel::runtime::xml

t_max_err xmltree_charnode_insertdata(t_xmltree_charnode *x, t_atom_long offset, const char *text) {
    if (!x) return -1;
    std::string s = dataOf(x);
    // An offset equal to the length or beyond it appends, a negative one inserts at the front, and
    // a null text inserts nothing.
    s.insert(size_t(clampTo(offset, 0, t_atom_long(s.size()))), text ? text : "");
    return setCharData(x, s.data(), s.size()) ? 0 : KERNEL_ERR_OUT_OF_MEM;
}

t_max_err xmltree_charnode_deletedata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count) {
    if (!x) return -1;
    std::string s = dataOf(x);
    t_atom_long len = t_atom_long(s.size());
    // Unlike in substringdata the offset may equal the length; the count then becomes 0 and
    // nothing is deleted.
    offset = clampTo(offset, 0, len);
    count = clampTo(count, 0, len - offset);
    s.erase(size_t(offset), size_t(count));
    return setCharData(x, s.data(), s.size()) ? 0 : KERNEL_ERR_OUT_OF_MEM;
}

t_max_err xmltree_charnode_replacedata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count,
                                       const char *text) {
    // The insertion works on the shortened text: replacing 3 bytes at offset 2 of "abcdef" with
    // "XY" goes through "abf" to "abXYf". A null node is turned away by the deletion, whose error
    // is returned.
    t_max_err err = xmltree_charnode_deletedata(x, offset, count);
    return err ? err : xmltree_charnode_insertdata(x, offset, text);
}

t_max_err xmltree_text_splittext(t_xmltree_text *) { return 0; }
t_max_err xmltree_cdata_splittext(t_xmltree_cdata *) { return 0; }

// ---- the classes ----

namespace {

// These stay null until charNodeClassesInit has registered the classes, and until then the
// matching constructors return null.
t_class *textClass = nullptr;
t_class *commentClass = nullptr;
t_class *cdataClass = nullptr;

t_xmltree_charnode *makeCharNode(t_class *c, t_symbol *kind) {
    auto *x = c ? static_cast<t_xmltree_charnode *>(object_alloc(c)) : nullptr;
    if (x) xmltree_charnode_new(x, kind);
    return x;
}

// Builds one of the three character classes, which share one struct and differ in name,
// constructor, destructor and the optional splittext method. A null result means that the class
// could not be made or registered.
t_class *charClass(t_symbol *name, method mnew, method mfree, method split) {
    t_class *c = class_new(name->s_name, mnew, mfree, int32_t(sizeof(t_xmltree_charnode)), nullptr, 0);
    if (!c) return nullptr;
    setsEveryField(c);
    xmltree_node_addinterface(c);
    xmltree_charnode_addinterface(c);
    if (split) class_addmethod(c, split, "splittext", ATOMTYPE_CANT, 0);
    if (class_register(names().nobox, c) != 0) return nullptr;
    return c;
}

} // namespace

t_xmltree_text *xmltree_text_new(void) { return makeCharNode(textClass, names().text); }
t_xmltree_comment *xmltree_comment_new(void) { return makeCharNode(commentClass, names().comment); }
t_xmltree_cdata *xmltree_cdata_new(void) { return makeCharNode(cdataClass, names().cdata); }
void xmltree_text_free(t_xmltree_text *x) { xmltree_charnode_free(x); }
void xmltree_comment_free(t_xmltree_comment *x) { xmltree_charnode_free(x); }
void xmltree_cdata_free(t_xmltree_cdata *x) { xmltree_charnode_free(x); }

// The methods take the object pointer as a t_xmltree_charnode, so a class given this interface
// must have that layout. The length is read-only because the edits above rely on it matching the
// block.
void xmltree_charnode_addinterface(t_class *c) {
    if (!c) return;
    addReadOnlyAttr(c, "length", "long", offsetof(t_xmltree_charnode, length));
    struct M {
        method m;
        const char *name;
    };
    for (M m : {M{reinterpret_cast<method>(xmltree_charnode_substringdata), "substringdata"},
                M{reinterpret_cast<method>(xmltree_charnode_appenddata), "appenddata"},
                M{reinterpret_cast<method>(xmltree_charnode_insertdata), "insertdata"},
                M{reinterpret_cast<method>(xmltree_charnode_deletedata), "deletedata"},
                M{reinterpret_cast<method>(xmltree_charnode_replacedata), "replacedata"}})
        class_addmethod(c, m.m, m.name, ATOMTYPE_CANT, 0);
}

namespace tessel::runtime::xml {

// Each class is set up on its own: if one fails, its pointer is null and its constructor returns
// null, while the others still work.
void charNodeClassesInit() {
    const Names &n = names();
    textClass = charClass(n.textClass, reinterpret_cast<method>(xmltree_text_new),
                          reinterpret_cast<method>(xmltree_text_free), reinterpret_cast<method>(xmltree_text_splittext));
    commentClass = charClass(n.commentClass, reinterpret_cast<method>(xmltree_comment_new),
                             reinterpret_cast<method>(xmltree_comment_free), nullptr);
    cdataClass = charClass(n.cdataClass, reinterpret_cast<method>(xmltree_cdata_new),
                           reinterpret_cast<method>(xmltree_cdata_free),
                           reinterpret_cast<method>(xmltree_cdata_splittext));
}

} // namespace tessel::runtime::xml
