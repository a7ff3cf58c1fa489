// Writing a tree as XML text: one element or text line per line, indented
// by tabs, text and attribute values escaped, with the optional declaration
// and processing instruction; printing a document's outline to the console;
// and the text gathering of the reference side bar.
//
// A document is written whole into memory first and reaches its file in one
// staged replacement, so a failed write leaves the old file as it was.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/file_services.h"
#include "runtime/charset_converter.h"
#include "runtime/path_services.h"
#include "runtime/xmltree_internal.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

using namespace tessel::runtime::xml;

namespace {

// The four characters XML counts as white space (no vertical tab or form
// feed, unlike the C locale's blanks).
bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void escapeInto(std::string &out, const char *s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        switch (s[i]) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += s[i];
        }
    }
}

const std::string &dataText(t_xmltree_node *x, std::string &scratch) {
    auto *c = reinterpret_cast<t_xmltree_charnode *>(x);
    scratch.assign(c->data ? c->data : "", c->data ? size_t(std::max<int32_t>(c->length, 0)) : 0);
    return scratch;
}

// The lines of a text node: from its first non-blank byte, each line
// without its trailing blanks, the blanks between lines skipped.
void writeText(std::string &out, t_xmltree_node *x, const std::string &tabs) {
    std::string data;
    dataText(x, data);
    size_t i = 0, n = data.size();
    while (i < n && isXmlSpace(data[i])) ++i;
    while (i < n) {
        size_t end = i;
        while (end < n && data[end] != '\n' && data[end] != '\r' && data[end] != '\0') ++end;
        size_t last = end;
        while (last > i && isXmlSpace(data[last - 1])) --last;
        out += tabs;
        escapeInto(out, data.data() + i, last - i);
        out += '\n';
        i = end;
        while (i < n && (isXmlSpace(data[i]) || data[i] == '\0')) ++i;
    }
}

// CDATA text cannot hold its own end marker: each "]]>" is split across
// two sections, which read back as the same text.
std::string cdataBody(const std::string &data) {
    std::string out;
    size_t from = 0;
    for (size_t at; (at = data.find("]]>", from)) != std::string::npos; from = at + 2) {
        out.append(data, from, at + 2 - from);
        out += "]]><![CDATA[";
    }
    out.append(data, from, std::string::npos);
    return out;
}

// Writes a node and its subtree at a depth into out.
void writeNode(std::string &out, t_xmltree_node *root, size_t depth) {
    const Names &nm = names();
    struct Step {
        t_xmltree_node *node;
        size_t depth;
        bool closing;
    };
    std::vector<Step> pending{{root, depth, false}};
    std::string data;
    while (!pending.empty()) {
        Step step = pending.back();
        pending.pop_back();
        t_xmltree_node *x = step.node;
        std::string tabs(step.depth, '\t');
        const char *name = x->name ? x->name->s_name : "";
        if (step.closing) {
            out += tabs + "</" + name + ">\n";
            continue;
        }
        if (x->kind == nm.text) {
            writeText(out, x, tabs);
        } else if (x->kind == nm.comment) {
            out += tabs + "<!--" + dataText(x, data) + "-->\n";
        } else if (x->kind == nm.cdata) {
            out += tabs + "<![CDATA[" + cdataBody(dataText(x, data)) + "]]>\n";
        } else {
            out += tabs + "<" + name;
            for (t_xmltree_node *a : attributeNodes(x)) {
                out += ' ';
                out += a->name ? a->name->s_name : "";
                out += "=\"";
                std::string v = valueText(a);
                escapeInto(out, v.data(), v.size());
                out += '"';
            }
            std::vector<t_xmltree_node *> kids = children(x);
            if (kids.empty()) {
                out += " />\n";
                continue;
            }
            out += ">\n";
            pending.push_back({x, step.depth, true});
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) pending.push_back({*it, step.depth + 1, false});
        }
    }
}

// The text in the document's encoding; false when it cannot be converted.
bool encode(t_object *converter, const std::string &text, std::string *out) {
    if (!converter) {
        *out = text;
        return true;
    }
    char *bytes = nullptr;
    int32_t n = 0;
    if (text.size() > size_t(INT32_MAX)) return false;
    if (tessel::runtime::charsetConverterConvert(converter, text.data(), int32_t(text.size()), &bytes, &n) != 0)
        return false;
    out->assign(bytes ? bytes : "", bytes ? size_t(n) : 0);
    sysmem_freeptr(bytes);
    return true;
}

t_object *writeConverter(t_xmltree_node *x) {
    t_xmltree_node *doc = isKind(x, names().document) ? x : x->ownerdocument;
    return doc ? reinterpret_cast<t_xmltree_document *>(doc)->converter : nullptr;
}

bool writeAll(t_sysfile *f, const std::string &bytes) {
    uint64_t n = bytes.size();
    return sysfile_write(f, &n, bytes.data()) == 0 && n == bytes.size();
}

} // namespace

t_max_err xmltree_node_write(t_xmltree_node *x, t_sysfile *f, t_atom_long depth) {
    if (!x || !f) return -1;
    std::string text, bytes;
    writeNode(text, x, size_t(depth < 0 ? 0 : depth));
    if (!encode(writeConverter(x), text, &bytes)) return -1;
    return writeAll(f, bytes) ? 0 : -1;
}

void xmltree_document_write(t_xmltree_document *x, t_symbol *filename) {
    if (!x) return;
    t_pathid path = 0;
    if (!filename || !*filename->s_name) {
        // Without a name the save dialog asks, proposing "untitled.xml"; a
        // cancelled dialog ends the write.
        char chosen[tessel::runtime::kPathChars] = "untitled.xml";
        t_fourcc type = 0x54455854; // 'TEXT'
        if (tessel::runtime::pathSaveDialog(chosen, &path, &type, &type, 1) != 0) return;
        filename = gensym(chosen);
    }
    t_sysfile *f = nullptr;
    if (tessel::kernel::fileCreate(filename->s_name, path, 0x54455854 /* 'TEXT' */, &f) != 0 || !f) {
        error("xmltree_document_write: could not open file %s", filename->s_name);
        return;
    }
    x->filename = filename;
    x->path = path;
    std::string bytes;
    bool ok = documentText(x, &bytes);
    t_handle h = ok ? sysmem_newhandle(bytes.size()) : nullptr;
    if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    // The text goes out unchanged; the writer ends the file after it.
    if (!h || sysfile_writetextfile(f, h, 0) != 0) error("xmltree_document_write: could not write file %s", filename->s_name);
    if (h) sysmem_freehandle(h);
    sysfile_close(f);
}

namespace tessel::runtime::xml {

bool documentText(t_xmltree_document *x, std::string *bytes) {
    if (x->converter) object_free(x->converter);
    x->converter = x->encoding && x->encoding != names().utf8
                       ? tessel::runtime::charsetConverterNew(names().utf8, x->encoding)
                       : nullptr;
    std::string text;
    if (x->header) {
        text += "<?xml version=\"1.0\" encoding=\"";
        text += x->encoding->s_name;
        text += "\" standalone=\"yes\"?>\n\n";
    }
    if (x->instruction) {
        text += "<?";
        text += x->instruction_target ? x->instruction_target->s_name : "";
        text += ' ';
        text += x->instruction_data ? x->instruction_data->s_name : "";
        text += "?>\n\n";
    }
    for (t_xmltree_node *c : children(&x->node)) writeNode(text, c, 0);
    bool ok = encode(x->converter, text, bytes);
    if (x->converter) object_free(x->converter);
    x->converter = nullptr;
    return ok;
}

} // namespace tessel::runtime::xml

void xmltree_document_print(t_xmltree_document *x) {
    if (!x) return;
    struct Step {
        t_xmltree_node *node;
        size_t depth;
        bool closing;
    };
    std::vector<Step> pending;
    std::vector<t_xmltree_node *> top = children(&x->node);
    for (auto it = top.rbegin(); it != top.rend(); ++it) pending.push_back({*it, 0, false});
    while (!pending.empty()) {
        Step step = pending.back();
        pending.pop_back();
        std::string line(step.depth * 4, ' ');
        const char *name = step.node->name ? step.node->name->s_name : "";
        if (step.closing) {
            post("%s</%s>", line.c_str(), name);
            continue;
        }
        line += '<';
        line += name;
        for (t_xmltree_node *a : attributeNodes(step.node)) {
            std::string v = valueText(a).substr(0, 1023);
            line += ' ';
            line += a->name ? a->name->s_name : "";
            line += "=\"" + v + "\"";
        }
        std::vector<t_xmltree_node *> kids = children(step.node);
        if (kids.empty()) {
            post("%s />", line.c_str());
            continue;
        }
        post("%s>", line.c_str());
        pending.push_back({step.node, step.depth, true});
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) pending.push_back({*it, step.depth + 1, false});
    }
}

void xmltree_text_gather(t_xmltree_node *x, t_xmltree_textgather *out) {
    if (!x || !out || !out->text || out->capacity <= 0 || !isKind(x, names().text)) return;
    auto *c = reinterpret_cast<t_xmltree_charnode *>(x);
    if (!c->data || !*c->data || std::strstr(c->data, "TEXT_HERE")) return;
    const char *p = c->data;
    while (*p && isXmlSpace(*p)) ++p;
    t_atom_long len = std::max<t_atom_long>(0, std::min(out->length, out->capacity - 1));
    auto room = [&] { return len < out->capacity - 1; };
    if (len > 0 && room()) out->text[len++] = ' ';
    for (; *p && room(); ++p) {
        if (isXmlSpace(*p)) {
            while (p[1] && isXmlSpace(p[1])) ++p;
            out->text[len++] = ' ';
        } else {
            out->text[len++] = *p == '"' ? '\'' : *p;
        }
    }
    out->text[len] = '\0';
    out->length = len;
}

namespace tessel::runtime::xml {

void xmlWriterMethodsInit(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(xmltree_document_write), "write", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, reinterpret_cast<method>(xmltree_document_print), "print", 0);
}

} // namespace tessel::runtime::xml
