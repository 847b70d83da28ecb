// qumo::crypto::InstallationKey: the secret of this installation under
// which its enciphered files are written and read. It is 16 random bytes
// kept in the file "qumo-installation.key" of the configuration directory
// (environment variable PELK_QUMO_DIR_CONFIG), owner-only (0600). The first
// use creates it; processes racing to create it all end up with the one
// that reached the disk first.
//
// Without the configuration directory, or when the file cannot be read or
// created, the object is not valid (logged with the source "Encrypt"); it
// never falls back to a built-in key.
//
// An object holds its copy of the key in wiped memory; it belongs to one
// thread at a time. Separate objects may be used in parallel.
#ifndef QUMO_CRYPTO_INSTALLATIONKEY_H
#define QUMO_CRYPTO_INSTALLATIONKEY_H

#include <cstdint>

#include "WXNSecureBuffer.h"
#include "WXNString.h"

namespace qumo {
namespace crypto {

class InstallationKey {
public:
    static constexpr uint32_t KeySize = 16;
    static const char FileName[];  // "qumo-installation.key"

    // Loads the key, creating it when the file does not exist yet.
    InstallationKey();

    bool isValid() const { return _key.size() == KeySize; }
    // The AES-128 key; empty when not valid.
    const WXNSecureBuffer& cipherKey() const { return _key; }

    // The key file's path, or empty when the configuration directory is
    // not set.
    static WXNString path();

private:
    bool _read(const WXNString& file);
    bool _create(const WXNString& file);

    WXNSecureBuffer _key;
};

}  // namespace crypto
}  // namespace qumo

#endif
