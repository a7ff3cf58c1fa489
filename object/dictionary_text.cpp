// The dictionary text syntax rewritten into JSON text: tokens split at
// blanks, colons and braces (double quotes group), the token before each
// top-level colon a key, the tokens up to the next key its value, nested
// braces rewritten by recursion. Keys and strings are escaped for JSON.
#include "tessel/object/dictionary_text.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/char_class.h"
#include "kernel/number_text.h"
#include "tessel/kernel/memory.h"

namespace {

using Tokens = std::vector<std::string>;

Tokens tokenize(const char *text) {
    Tokens out;
    std::string current;
    bool open = false; // a token is being gathered
    auto finish = [&] {
        if (open) out.push_back(current);
        current.clear();
        open = false;
    };
    for (const char *p = text; *p; ++p) {
        char c = *p;
        if (c == '"') {
            finish();
            const char *end = std::strchr(p + 1, '"');
            if (!end) end = p + std::strlen(p); // a quote left open runs to the end
            out.emplace_back(p + 1, size_t(end - p - 1));
            if (!*end) break;
            p = end;
        } else if (c == ' ') {
            finish();
        } else if (c == ':' || c == '{' || c == '}') {
            finish();
            out.emplace_back(1, c);
        } else {
            current.push_back(c);
            open = true;
        }
    }
    finish();
    return out;
}

using tessel::kernel::isDigit;

// A single value written bare: digits, at most one point anywhere, a minus
// first when there are at least two characters.
bool isSingleNumber(const std::string &t) {
    bool point = false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (isDigit(c)) continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c == '-' && i == 0 && t.size() >= 2) continue;
        return false;
    }
    return true;
}

// An array item written as a string: not an integer, and not a decimal
// number with a point.
bool isArrayString(const std::string &t) {
    bool nonInteger = false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (isDigit(t[i])) continue;
        if (t[i] == '-' && i == 0 && t.size() >= 2) continue;
        nonInteger = true;
        break;
    }
    if (!nonInteger) return false;
    float f = 0;
    bool number = tessel::kernel::parseFloatPrefix(t.c_str(), &f);
    bool decimal = number && t.find('.') != std::string::npos && t.find(' ') == std::string::npos &&
                   t.find('"') == std::string::npos;
    return !decimal;
}

void putEscaped(std::string &out, const std::string &s) {
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
    }
}

void putString(std::string &out, const std::string &s) {
    out += '"';
    putEscaped(out, s);
    out += '"';
}

// Nested dictionaries are rewritten by recursion on their joined text; past
// this depth a value is written as an array of its tokens instead, so no
// text can exhaust the stack.
constexpr int kMaxNesting = 1024;

void rewrite(const std::string &text, std::string &out, int depth);

void putValue(std::string &out, const Tokens &t, size_t first, size_t last /* exclusive */, int nesting) {
    size_t n = last > first ? last - first : 0;
    if (n == 0) {
        out += "\"*\",\n";
        return;
    }
    if (n == 1) {
        if (isSingleNumber(t[first])) out += t[first];
        else putString(out, t[first]);
        out += ",\n";
        return;
    }
    int depth = 0, opensAtTop = 0;
    for (size_t i = first; i < last; ++i) {
        if (t[i] == "{") {
            if (depth == 0) ++opensAtTop;
            ++depth;
        } else if (t[i] == "}") {
            --depth;
        }
    }
    if (opensAtTop == 1 && t[first] == "{" && t[last - 1] == "}" && nesting < kMaxNesting) {
        std::string joined;
        for (size_t i = first; i < last; ++i) {
            if (i > first) joined += ' ';
            bool quote = t[i].find(' ') != std::string::npos;
            if (quote) joined += '"';
            joined += t[i];
            if (quote) joined += '"';
        }
        rewrite(joined, out, nesting + 1);
        out += ", ";
        return;
    }
    while (last > first && t[last - 1] == "}") --last;
    bool opened = last - first > 1;
    if (opened) out += "[ ";
    for (size_t i = first; i < last; ++i) {
        if (isArrayString(t[i])) {
            out += "\t";
            putString(out, t[i]);
            out += ", ";
        } else {
            out += "\t";
            out += t[i];
            out += ", ";
        }
    }
    out.resize(out.size() >= 2 ? out.size() - 2 : 0);
    out += opened ? " ],\n" : " ,\n";
}

void rewrite(const std::string &text, std::string &out, int nesting) {
    Tokens t = tokenize(text.c_str());
    std::vector<size_t> colons;
    int depth = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i] == "{") ++depth;
        else if (t[i] == "}") --depth;
        else if (t[i] == ":" && depth == 0) colons.push_back(i);
    }
    size_t start = out.size();
    out += "{\n";
    for (size_t k = 0; k < colons.size(); ++k) {
        size_t c = colons[k];
        size_t end = k + 1 < colons.size() ? colons[k + 1] - 1 : t.size();
        out += "\t";
        putString(out, t[c - 1]);
        out += " : ";
        putValue(out, t, c + 1, end > c + 1 ? end : c + 1, nesting);
    }
    out.resize(out.size() - start >= 2 ? out.size() - 2 : start);
    out += "\n}\n";
}

} // namespace

t_max_err dictobj_jsonfromstring(int32_t *length, char **json, const char *text) {
    if (!length || !json || !text) return KERNEL_ERR_GENERIC;
    try {
        std::string out;
        out.reserve(2048);
        rewrite(text, out, 0);
        if (out.size() > uint64_t(INT32_MAX) - 1) return KERNEL_ERR_GENERIC;
        char *block = sysmem_newptr(out.size() + 1);
        if (!block) return KERNEL_ERR_GENERIC;
        std::memcpy(block, out.c_str(), out.size() + 1);
        *length = int32_t(out.size());
        *json = block;
        return KERNEL_ERR_NONE;
    } catch (...) { // out of memory: nothing may cross the interface
        return KERNEL_ERR_GENERIC;
    }
}
