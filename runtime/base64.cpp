// Base64 encoding (images embedded as text) through libcrypto: a base64
// filter BIO without line breaks pushed onto a memory BIO.
#include <climits>
#include <cstring>
#include <openssl/bio.h>
#include <openssl/evp.h>

#include "runtime/base64.h"
#include "tessel/kernel/memory.h"
#include "tessel/runtime/string_utils.h"

namespace {

struct Chain {
    BIO *memory = BIO_new(BIO_s_mem());
    BIO *base64 = BIO_new(BIO_f_base64());
    BIO *head = nullptr;
    Chain() {
        if (!memory || !base64) return;
        BIO_set_flags(base64, BIO_FLAGS_BASE64_NO_NL);
        head = BIO_push(base64, memory);
    }
    ~Chain() {
        if (head)
            BIO_free_all(head);
        else {
            BIO_free(base64);
            BIO_free(memory);
        }
    }
};

// BIO_write takes an int count: longer inputs go in pieces, which the filter
// joins seamlessly.
bool writeAll(BIO *b, const unsigned char *data, uint64_t length) {
    while (length > 0) {
        int piece = length > uint64_t(INT_MAX / 2) ? INT_MAX / 2 : int(length);
        if (BIO_write(b, data, piece) != piece) return false;
        data += piece;
        length -= uint64_t(piece);
    }
    return BIO_flush(b) == 1;
}

} // namespace

t_max_err base64_encode(const unsigned char *data, uint64_t length, char **out, uint64_t *outlength) {
    if (!out || !outlength || (!data && length)) return KERNEL_ERR_GENERIC;
    Chain chain;
    if (!chain.head || !writeAll(chain.head, data, length)) return KERNEL_ERR_GENERIC;
    char *encoded = nullptr;
    long n = BIO_get_mem_data(chain.memory, &encoded);
    if (n < 0) return KERNEL_ERR_GENERIC;
    char *block = sysmem_newptrclear(uint64_t(n) + 1);
    if (!block) return KERNEL_ERR_OUT_OF_MEM;
    if (n) std::memcpy(block, encoded, size_t(n));
    *out = block;
    *outlength = uint64_t(n) + 1;
    return KERNEL_ERR_NONE;
}

namespace tessel::runtime {

bool base64Decode(const char *text, size_t length, std::vector<unsigned char> *out) {
    out->clear();
    if (!text || length == 0) return true;
    if (length > size_t(INT_MAX)) return false;
    // The decoded bytes go into a cleared buffer as long as the text, which
    // base64 never outgrows.
    out->assign(length, 0);
    BIO *source = BIO_new_mem_buf(text, int(length));
    BIO *base64 = BIO_new(BIO_f_base64());
    if (!source || !base64) {
        BIO_free(source);
        BIO_free(base64);
        out->clear();
        return false;
    }
    BIO_set_flags(base64, BIO_FLAGS_BASE64_NO_NL);
    BIO *head = BIO_push(base64, source);
    size_t filled = 0;
    while (filled < length) {
        int n = BIO_read(head, out->data() + filled, int(length - filled));
        if (n <= 0) break;
        filled += size_t(n);
    }
    BIO_free_all(head);
    out->resize(filled);
    return true;
}

} // namespace tessel::runtime
