#include "qfx/fitid.h"

namespace tv::qfx::detail {

namespace {

const EVP_MD *sha256() {
    // Fetched once: an implicit fetch on every digest costs more than the hash of a short key.
    static EVP_MD *const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

} // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_ || !sha256() || EVP_DigestInit_ex2(context_.get(), sha256(), nullptr) != 1)
        context_.reset();
}

} // namespace tv::qfx::detail
