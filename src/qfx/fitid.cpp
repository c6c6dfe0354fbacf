#include "qfx/fitid.h"

// The low-level SHA-256 calls without their deprecation warnings, where the library has them.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace tv::qfx::detail {

struct Sha256::Context {
    struct Deleter {
        void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Deleter> evp{EVP_MD_CTX_new()};
};

// The low-level SHA256_Init/Update/Final on a stack context: through a reused EVP context, whose
// every EVP_DigestInit_ex2 frees and allocates the provider's context (OpenSSL 3.0), a million
// transactions' FITIDs take 15% longer on one thread, and their document 11%. The low-level calls
// are deprecated since OpenSSL 3.0, not removed; a library built without them takes the EVP
// route.
#if !defined(OPENSSL_NO_DEPRECATED_3_0)

Sha256::Sha256() = default;

namespace {

bool digest(Sha256::Context *, std::string_view key, std::array<unsigned char, EVP_MAX_MD_SIZE> &hash) {
    SHA256_CTX context;
    return SHA256_Init(&context) == 1 && SHA256_Update(&context, key.data(), key.size()) == 1 &&
           SHA256_Final(hash.data(), &context) == 1;
}

} // namespace

#else

namespace {

const EVP_MD *sha256() {
    // Fetched once: an implicit fetch on every digest costs more than the hash of a short key.
    static EVP_MD *const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

} // namespace

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    // Initialised once and reset per key: EVP_DigestInit_ex2 without a digest skips the lookup.
    if (!context_->evp || !sha256() || EVP_DigestInit_ex2(context_->evp.get(), sha256(), nullptr) != 1)
        context_->evp.reset();
}

namespace {

bool digest(Sha256::Context *context, std::string_view key, std::array<unsigned char, EVP_MAX_MD_SIZE> &hash) {
    EVP_MD_CTX *const evp = context->evp.get();
    unsigned int length = 0;
    return evp != nullptr && EVP_DigestInit_ex2(evp, nullptr, nullptr) == 1 &&
           EVP_DigestUpdate(evp, key.data(), key.size()) == 1 && EVP_DigestFinal_ex(evp, hash.data(), &length) == 1 &&
           length >= 10;
}

} // namespace

#endif

Fitid Sha256::fitid(std::string_view key) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> hash;
    if (!digest(context_.get(), key, hash)) {
        // Only a broken libcrypto installation gets here; there is no meaningful document.
        throw std::runtime_error("SHA-256 is not available from libcrypto");
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    Fitid fitid;
    for (std::size_t i = 0; i < 10; ++i) {
        fitid[2 * i] = hex[hash[i] >> 4];
        fitid[2 * i + 1] = hex[hash[i] & 0x0F];
    }
    return fitid;
}

Sha256::Sha256(Sha256 &&) noexcept = default;
Sha256 &Sha256::operator=(Sha256 &&) noexcept = default;
Sha256::~Sha256() = default;

} // namespace tv::qfx::detail
