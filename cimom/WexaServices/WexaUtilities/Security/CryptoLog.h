// What the crypto facades share: their error lines in the server log and
// the text of OpenSSL's oldest queued error.
#ifndef QUMO_CRYPTO_LOG_H
#define QUMO_CRYPTO_LOG_H

#include "WXNString.h"

namespace qumo {
namespace crypto {

// One line at severity error, high verbosity, in the server log; dropped
// without a word where the process has no server log.
void logCryptoError(const char* source, const WXNString& text);

// Takes and clears OpenSSL's error queue; whenNone when it was empty.
WXNString takeOpenSslError(const char* whenNone);

} // namespace crypto
} // namespace qumo

#endif
