// libcrypto is loaded when the runtime first encodes or decodes base64 or
// makes a digest, not with the runtime: only embedded images and file drags
// need it, and mapping, relocating and starting the library was a share of
// every start-up. Its error strings, ciphers and digests are set up as it is
// loaded. Where it cannot be loaded the entry points answer as libcrypto does
// when it fails (null, 0), and their callers report their own failure.
#include <dlfcn.h>

#include <type_traits>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

// The entry points, one line each: the result type, the name, the
// parameters and the arguments as passed on.
#define TESSEL_CRYPTO_FUNCTIONS(F)                                                                                   \
    F(long, BIO_ctrl, (BIO * bp, int cmd, long larg, void *parg), (bp, cmd, larg, parg))                            \
    F(const BIO_METHOD *, BIO_f_base64, (void), ())                                                                  \
    F(int, BIO_free, (BIO * a), (a))                                                                                 \
    F(void, BIO_free_all, (BIO * a), (a))                                                                            \
    F(BIO *, BIO_new, (const BIO_METHOD *type), (type))                                                              \
    F(BIO *, BIO_new_mem_buf, (const void *buf, int len), (buf, len))                                                \
    F(BIO *, BIO_push, (BIO * b, BIO *append), (b, append))                                                          \
    F(int, BIO_read, (BIO * b, void *data, int dlen), (b, data, dlen))                                               \
    F(const BIO_METHOD *, BIO_s_mem, (void), ())                                                                     \
    F(void, BIO_set_flags, (BIO * b, int flags), (b, flags))                                                         \
    F(int, BIO_write, (BIO * b, const void *data, int dlen), (b, data, dlen))                                        \
    F(int, EVP_Digest,                                                                                               \
      (const void *data, size_t count, unsigned char *md, unsigned int *size, const EVP_MD *type, ENGINE *impl),     \
      (data, count, md, size, type, impl))                                                                           \
    F(const EVP_MD *, EVP_md5, (void), ())                                                                           \
    F(int, OPENSSL_init_crypto, (uint64_t opts, const OPENSSL_INIT_SETTINGS *settings), (opts, settings))

namespace {

// The library by the name its package installs.
constexpr const char *kCryptoLibrary = "libcrypto.so.3";

struct CryptoLibrary {
#define TESSEL_CRYPTO_SLOT(ret, name, params, args) std::add_pointer_t<ret params> name = nullptr;
    TESSEL_CRYPTO_FUNCTIONS(TESSEL_CRYPTO_SLOT)
#undef TESSEL_CRYPTO_SLOT
};

CryptoLibrary loadLibrary() {
    CryptoLibrary table;
    void *library = dlopen(kCryptoLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) return table;
#define TESSEL_CRYPTO_FIND(ret, name, params, args)                                                                  \
    table.name = reinterpret_cast<std::add_pointer_t<ret params>>(dlsym(library, #name));
    TESSEL_CRYPTO_FUNCTIONS(TESSEL_CRYPTO_FIND)
#undef TESSEL_CRYPTO_FIND
    if (table.OPENSSL_init_crypto)
        table.OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS |
                                      OPENSSL_INIT_ADD_ALL_DIGESTS,
                                  nullptr);
    return table; // the library stays loaded for the life of the process
}

const CryptoLibrary &library() {
    static const CryptoLibrary table = loadLibrary(); // once, whichever thread calls first
    return table;
}

} // namespace

extern "C" {
#define TESSEL_CRYPTO_FORWARD(ret, name, params, args)                                                               \
    ret name params {                                                                                                  \
        using Result = ret;                                                                                            \
        if (auto *call = library().name) return call args;                                                             \
        return Result();                                                                                               \
    }
TESSEL_CRYPTO_FUNCTIONS(TESSEL_CRYPTO_FORWARD)
#undef TESSEL_CRYPTO_FORWARD
}
