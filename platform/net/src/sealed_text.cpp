/*
 * Encrypts short secrets for storage as text and decrypts them again. Seal and Unseal both derive
 * the same key from the machine's identity through Key, so nothing but the sealed text has to be
 * stored. The sealed bytes are the nonce, the cipher text and the tag in that order, and the two
 * functions must agree on this layout.
 */
#include "net/sealed_text.h"

#include "core/files.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace net
{
namespace
{

// The prefix, the sizes and the label hashed in Key are all part of the stored format: with one of
// them changed, texts sealed earlier can no longer be opened.
constexpr const char *kPrefix = "sealed1:";
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

std::string &IdentityOverride()
{
    static std::string identity;
    return identity;
}

// Hashes a fixed label followed by the identity; SHA-256 gives the 32 bytes that AES-256 needs.
// The second file is read only when the first cannot be, and the line end is trimmed so that it
// does not influence the key.
QByteArray Key()
{
    std::string identity = IdentityOverride();
    if (identity.empty()) {
        if (!ReadWholeFile("/etc/machine-id", identity))
            ReadWholeFile("/var/lib/dbus/machine-id", identity);
        while (!identity.empty() && (identity.back() == '\n' || identity.back() == ' '))
            identity.pop_back();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("Varnak sealed settings text\n"));
    hash.addData(QByteArrayView(identity.data(), static_cast<qsizetype>(identity.size())));
    return hash.result();
}

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

} // namespace

void SetMachineIdentityForTesting(const std::string &identity)
{
    IdentityOverride() = identity;
}

// Looks at the prefix only; whether the rest can be opened is known after Unseal.
bool IsSealed(const std::string &stored)
{
    return stored.rfind(kPrefix, 0) == 0;
}

std::string Seal(const std::string &secret)
{
    const QByteArray key = Key();
    // A new random nonce for each call: GCM loses its protection when a nonce is used twice with
    // one key. The same secret therefore seals to a different text each time.
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> ctx(EVP_CIPHER_CTX_new());
    QByteArray out(reinterpret_cast<const char *>(nonce), kNonceSize);
    // GCM cipher text is as long as the plain text. A secret of 5 bytes takes 12 + 5 + 16 = 33
    // bytes, which become 44 characters of base64 after the prefix.
    out.resize(kNonceSize + static_cast<qsizetype>(secret.size()) + kTagSize);
    auto *cipher = reinterpret_cast<unsigned char *>(out.data()) + kNonceSize;
    int len = 0, tail = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &len,
                          reinterpret_cast<const unsigned char *>(secret.data()),
                          static_cast<int>(secret.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + len, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + secret.size()) != 1)
        return {};
    return kPrefix + out.toBase64().toStdString();
}

std::optional<std::string> Unseal(const std::string &stored)
{
    if (!IsSealed(stored))
        return std::nullopt;
    const std::string encoded = stored.substr(std::string(kPrefix).size());
    // Without this option Qt would skip characters that are not base64 instead of reporting them.
    auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size())),
        QByteArray::AbortOnBase64DecodingErrors);
    // A sealed empty secret is exactly 28 bytes and passes; anything shorter cannot hold both
    // nonce and tag.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const QByteArray &data = decoded.decoded;
    const QByteArray key = Key();
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const int cipherSize = static_cast<int>(data.size()) - kNonceSize - kTagSize;
    std::string secret(static_cast<size_t>(cipherSize), '\0');
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> ctx(EVP_CIPHER_CTX_new());
    int len = 0, tail = 0;
    unsigned char tag[kTagSize];
    std::copy(bytes + kNonceSize + cipherSize, bytes + data.size(), tag);
    // The tag has to be set before the final call, which compares it. Until that succeeds the
    // bytes in the secret are unverified, so they are returned only after the whole chain has
    // passed.
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), bytes) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(secret.data()), &len,
                          bytes + kNonceSize, cipherSize) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(secret.data()) + len,
                            &tail) != 1)
        return std::nullopt;
    return secret;
}

} // namespace net
