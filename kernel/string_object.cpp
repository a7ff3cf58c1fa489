// String objects: one kernel block holding a NUL-terminated text and its
// capacity. Every operation that replaces the block takes the new block's
// real size as the capacity, so appends never write past it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "kernel/bounded_text.h"
#include "kernel/memory.h"
#include "kernel/string_object.h"
#include "object/object_alloc.h"
#include "kernel/value_classes.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

struct _string {
    t_object ob;
    char *text;       // a kernel block, or null for a string made without text
    int32_t capacity; // bytes of the block, terminator included
    int32_t inlined;  // text is the block inside the object's own (see below)
};

namespace {

// A string made from bytes keeps its text in its own object block, behind a
// block header of its own: sysmem_ptrsize of the text gives its capacity as
// for any text block. The header's mark is not a live block's, so a stray
// sysmem_freeptr of it is refused; the first change that needs a bigger
// block moves the text out to a block of its own.
struct InlineText {
    tessel::kernel::BlockHeader header;
    char bytes[1];
};
constexpr uint64_t kInlineTextMark = 0x494E4C4E; // 'INLN'
constexpr size_t kInlineTextOffset = offsetof(InlineText, bytes);

// Frees the text block unless it lives inside the object.
void releaseText(t_string *x) {
    if (!x->inlined) sysmem_freeptr(x->text);
    x->inlined = 0;
}

// A kernel block of size bytes holding the first keep bytes of the text.
char *movedText(t_string *x, uint64_t size, uint64_t keep) {
    char *block = sysmem_newptr(size);
    if (block) std::memcpy(block, x->text, keep);
    return block;
}

// Gives the text a block of size bytes (larger than its capacity): text kept
// inside the object moves out to a block of its own, a block of its own is
// resized. False, with the old text in place, when no block can be had.
bool growText(t_string *x, uint64_t size) {
    char *grown = x->inlined ? movedText(x, size, uint64_t(x->capacity)) : sysmem_resizeptr(x->text, size);
    if (!grown) return false;
    x->inlined = 0;
    x->text = grown;
    x->capacity = int32_t(size);
    return true;
}

} // namespace

namespace {

t_class *stringClass = nullptr;

constexpr uint64_t kMaxCapacity = INT32_MAX;

void stringDestroy(t_string *x) {
    releaseText(x);
    x->text = nullptr;
    x->capacity = 0;
}

// Adopts a block as the text; the old one is freed unless it is the same.
void adopt(t_string *x, char *block, uint64_t capacity) {
    if (x->text != block) releaseText(x);
    x->text = block;
    x->capacity = block ? int32_t(capacity) : 0;
}

// A block of length + 1 bytes holding a copy of the text; null (and no
// block) when the text is too long for a capacity or memory is short.
char *copyText(const char *text, uint64_t *capacity) {
    uint64_t size = uint64_t(std::strlen(text)) + 1;
    if (size > kMaxCapacity) return nullptr;
    char *block = sysmem_newptr(size);
    if (!block) return nullptr;
    std::memcpy(block, text, size);
    *capacity = size;
    return block;
}

t_max_err stringClear(t_string *x) {
    if (x && x->text) x->text[0] = 0;
    return KERNEL_ERR_NONE;
}

t_max_err stringReplace(t_string *x, const char *text) {
    if (!x || !x->text) return KERNEL_ERR_GENERIC;
    // The string's own text (or a part of it) is moved to the front: emptying
    // the text first would erase it.
    if (text && text >= x->text && text < x->text + x->capacity) {
        std::memmove(x->text, text, std::strlen(text) + 1);
        return KERNEL_ERR_NONE;
    }
    x->text[0] = 0;
    return string_append(x, text);
}

t_max_err stringGetValueOf(t_string *x, t_atom_long *ac, t_atom **av) {
    if (!x || !x->text) return KERNEL_ERR_GENERIC;
    return atom_setparse(ac, av, x->text);
}

t_max_err stringSetValueOf(t_string *x, t_atom_long ac, t_atom *av) {
    if (!x) return KERNEL_ERR_GENERIC;
    t_atom_long size = 0;
    char *text = nullptr;
    // The new text is made first, so a failure keeps the old one.
    if (atom_gettext(ac, av, &size, &text, 0) != KERNEL_ERR_NONE || !text) return KERNEL_ERR_GENERIC;
    uint64_t capacity = sysmem_ptrsize(text);
    if (capacity > kMaxCapacity) {
        sysmem_freeptr(text);
        return KERNEL_ERR_GENERIC;
    }
    adopt(x, text, capacity);
    return KERNEL_ERR_NONE;
}

// With *size 0 or *text null the caller receives a new block of length + 1
// bytes (freed with sysmem_freeptr) and its size; else the text is cut to
// *size - 1 characters in the caller's buffer.
t_max_err stringGetValueText(t_string *x, t_atom_long *size, char **text) {
    if (!x || !x->text || !size || !text) return KERNEL_ERR_GENERIC;
    uint64_t length = std::strlen(x->text);
    if (*size <= 0 || !*text) {
        char *block = sysmem_newptr(length + 1);
        if (!block) return KERNEL_ERR_GENERIC;
        std::memcpy(block, x->text, length + 1);
        *text = block;
        *size = t_atom_long(length + 1);
        return KERNEL_ERR_NONE;
    }
    uint64_t n = std::min<uint64_t>(length, uint64_t(*size) - 1);
    std::memmove(*text, x->text, n);
    (*text)[n] = 0;
    return KERNEL_ERR_NONE;
}

t_max_err stringSetValueText(t_string *x, const char *text) {
    if (!x || !text) return KERNEL_ERR_GENERIC;
    uint64_t capacity = 0;
    char *block = copyText(text, &capacity);
    if (!block) return KERNEL_ERR_GENERIC;
    adopt(x, block, capacity);
    return KERNEL_ERR_NONE;
}

// The adopted block's own size becomes the capacity; a block without a
// terminator inside it gets one in its last byte, so no operation reads past it.
t_max_err stringSetPtr(t_string *x, char *block) {
    if (!x) return KERNEL_ERR_GENERIC;
    uint64_t capacity = block ? std::min(sysmem_ptrsize(block), kMaxCapacity) : 0;
    if (block && capacity == 0) return KERNEL_ERR_GENERIC;
    if (block && !std::memchr(block, 0, capacity)) block[capacity - 1] = 0;
    adopt(x, block, capacity);
    return KERNEL_ERR_NONE;
}

// A byte copy of the object whose text is then its own copy.
t_string *stringClone(t_string *x) {
    auto *copy = reinterpret_cast<t_string *>(object_clone_generic(reinterpret_cast<t_object *>(x)));
    if (!copy) return nullptr;
    copy->text = nullptr;
    copy->capacity = 0;
    copy->inlined = 0; // the byte copy took the original's mark
    if (!x->text) return copy;
    uint64_t capacity = 0;
    char *block = copyText(x->text, &capacity);
    if (!block) {
        object_free(copy);
        return nullptr;
    }
    adopt(copy, block, capacity);
    return copy;
}

t_max_err stringSerialize(t_string *x, t_handle *result) {
    if (!x || !result || !x->text) return KERNEL_ERR_GENERIC;
    uint64_t size = uint64_t(std::strlen(x->text)) + 1;
    t_handle h = sysmem_newhandle(size);
    if (!h || !*h) {
        sysmem_freehandle(h);
        return KERNEL_ERR_GENERIC;
    }
    std::memcpy(*h, x->text, size);
    *result = h;
    return KERNEL_ERR_NONE;
}

t_max_err stringDeserialize(t_string *x, t_atom_long size, const char *data) {
    if (!x) return KERNEL_ERR_GENERIC;
    char *block = size > 0 && uint64_t(size) <= kMaxCapacity ? sysmem_newptr(uint64_t(size)) : nullptr;
    if (!block) {
        adopt(x, nullptr, 0);
        return KERNEL_ERR_GENERIC;
    }
    // The data is copied before the old block goes: it may be the string's
    // own text.
    block[0] = 0;
    if (data) tessel::kernel::copyTextZero(block, data, int32_t(size));
    adopt(x, block, uint64_t(size));
    return KERNEL_ERR_NONE;
}

} // namespace

void string_initclass() {
    static std::once_flag once;
    std::call_once(once, [] {
        t_class *c = class_new("string", reinterpret_cast<method>(string_new),
                               reinterpret_cast<method>(stringDestroy), int32_t(sizeof(t_string)), nullptr,
                               ATOMTYPE_CANT, 0);
        if (!c) return;
        struct Message {
            const char *name;
            method fn;
        };
        const Message messages[] = {
            {"getptr", reinterpret_cast<method>(string_getptr)},
            {"reserve", reinterpret_cast<method>(string_reserve)},
            {"append", reinterpret_cast<method>(string_append)},
            {"chop", reinterpret_cast<method>(string_chop)},
            {"clear", reinterpret_cast<method>(stringClear)},
            {"replace", reinterpret_cast<method>(stringReplace)},
            {"getvalueof", reinterpret_cast<method>(stringGetValueOf)},
            {"setvalueof", reinterpret_cast<method>(stringSetValueOf)},
            {"getvaluetext", reinterpret_cast<method>(stringGetValueText)},
            {"setvaluetext", reinterpret_cast<method>(stringSetValueText)},
            {"setptr", reinterpret_cast<method>(stringSetPtr)},
            {"object_clone", reinterpret_cast<method>(stringClone)},
            {"serializeblob", reinterpret_cast<method>(stringSerialize)},
            {"deserializeblob", reinterpret_cast<method>(stringDeserialize)},
        };
        for (const Message &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        stringClass = c;
    });
}

t_string *string_new(const char *text) {
    if (!stringClass) string_initclass();
    auto *x = static_cast<t_string *>(object_alloc(stringClass));
    if (!x) return nullptr;
    x->text = nullptr;
    x->capacity = 0;
    x->inlined = 0;
    if (!text) return x;
    uint64_t capacity = 0;
    char *block = copyText(text, &capacity);
    if (!block) {
        object_free(x);
        return nullptr;
    }
    adopt(x, block, capacity);
    return x;
}

t_string *tessel::kernel::stringNewWithBytes(const char *bytes, size_t n) {
    if (!bytes || uint64_t(n) + 1 > kMaxCapacity) return nullptr;
    if (!stringClass) string_initclass();
    // The text follows the instance, behind its header, 16-byte aligned as
    // every block is.
    uint64_t at = (uint64_t(sizeof(t_string)) + 15) & ~uint64_t(15);
    uint64_t extra = at - uint64_t(sizeof(t_string)) + kInlineTextOffset + n + 1;
    auto *x = static_cast<t_string *>(tessel::object::objectAllocWithExtra(stringClass, extra));
    if (!x) return nullptr;
    auto *inlineText = reinterpret_cast<InlineText *>(reinterpret_cast<char *>(x) + at);
    inlineText->header.size = uint64_t(n) + 1;
    inlineText->header.magic = kInlineTextMark;
    std::memcpy(inlineText->bytes, bytes, n);
    inlineText->bytes[n] = 0;
    x->text = inlineText->bytes;
    x->capacity = int32_t(n + 1);
    x->inlined = 1;
    return x;
}

const char *string_getptr(t_string *x) { return x ? x->text : nullptr; }

t_max_err string_reserve(t_string *x, t_atom_long n) {
    if (!x || !x->text) return KERNEL_ERR_GENERIC;
    if (n <= x->capacity) return KERNEL_ERR_NONE;
    if (uint64_t(n) > kMaxCapacity) return KERNEL_ERR_GENERIC;
    return growText(x, uint64_t(n)) ? t_max_err(KERNEL_ERR_NONE) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err string_append(t_string *x, const char *text) {
    if (!x || !x->text || !text) return KERNEL_ERR_GENERIC;
    uint64_t length = std::strlen(x->text);
    uint64_t added = std::strlen(text);
    // Appending the string's own text (or a part of it) must read it from
    // wherever the resize put it.
    bool own = text >= x->text && text < x->text + x->capacity;
    ptrdiff_t offset = own ? text - x->text : 0;
    if (length + added >= uint64_t(x->capacity)) {
        uint64_t grownSize = uint64_t(x->capacity) + added + 512;
        if (grownSize > kMaxCapacity) return KERNEL_ERR_GENERIC;
        if (!growText(x, grownSize)) return KERNEL_ERR_GENERIC;
        if (own) text = x->text + offset;
    }
    if (own) {
        // appendTextZero must not read a source that it is overwriting.
        std::memmove(x->text + length, text, added);
        x->text[length + added] = 0;
        return KERNEL_ERR_NONE;
    }
    tessel::kernel::appendTextZero(x->text, text, x->capacity);
    return KERNEL_ERR_NONE;
}

t_max_err string_chop(t_string *x, t_atom_long n) {
    if (!x || !x->text) return KERNEL_ERR_GENERIC;
    if (n <= 0) return KERNEL_ERR_NONE;
    uint64_t length = std::strlen(x->text);
    x->text[uint64_t(n) >= length ? 0 : length - uint64_t(n)] = 0;
    return KERNEL_ERR_NONE;
}
