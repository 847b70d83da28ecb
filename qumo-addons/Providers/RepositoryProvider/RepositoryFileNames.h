// The naming rules of the repository's persistence files: the key of an
// instance name (its local model path), the SHA-1 based file name of a key,
// and the directory helpers. Free functions without state; any thread.
#ifndef REPOSITORY_FILE_NAMES_H
#define REPOSITORY_FILE_NAMES_H

#include <string>

#include "CI_String.h"
#include "IWexaInstanceName.h"
#include "WXNSmrPtr.h"

namespace qumo {
namespace repository {

// Digit of the low four bits, upper case.
char toAsciiHex(unsigned char nibble);

// The local model path at depth 0; empty for a name without a namespace path.
std::string instanceNameToKey(const WXNSmrPtr<IWexaInstanceName>& name);

// 40 hexadecimal digits of the key's SHA-1 (low nibble first in each byte)
// and ".xml". A failing digest facility is a CI_ExFatal assertion "0 == stat".
std::string keyToFileName(const std::string& key);

// Both need a non-empty text (CI_ExFatal assertion "origLen > 0"); a final
// backslash counts as a slash.
CI_String trimTrailingSlash(const CI_String& path);
CI_String assureTrailingSlash(const CI_String& path);

// Creates the directory and its missing parents, owner-only (0700).
// Something that exists there already, directory or not, is left alone
// without an error; RepositoryException when the directory is still missing
// afterwards.
void assureDirExists(const CI_String& directory);

}  // namespace repository
}  // namespace qumo

#endif
