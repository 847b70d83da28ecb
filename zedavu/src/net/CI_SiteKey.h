// The site master key file: choosing it, reading and checking its record,
// making one for a new installation, and deriving application keys.
//
// The file is 140 hexadecimal digits of a 70-byte record: version, second
// version byte, flags (0x80 the location lock), 3 unused bytes, a 16-byte
// vector and 48 sealed bytes (the 32-byte master key and 16 bytes of its
// SHA-1) under AES-128-CBC with a file key. The file key is MD5 of the
// file's inode and device numbers, its directory's inode number (all zero
// without the lock) and the site label with its zero byte.
// Internal to the class library. Thread-safety: stateless apart from the
// once-per-process warning flag.
#ifndef CI_SITEKEY_H
#define CI_SITEKEY_H

#include <cstddef>

#include "CI_RedString_U.h"
#include "CI_String.h"

namespace CI_SiteKey {

constexpr size_t TEXT_LENGTH = 140;
constexpr size_t RECORD_LENGTH = 70;
constexpr unsigned NEWEST_VERSION = 1;
constexpr unsigned char LOCATION_LOCK = 0x80;

// The 70-byte record, wiped when it goes.
struct Record {
    unsigned char bytes[RECORD_LENGTH];
    Record();
    ~Record();
    Record(Record const&) = delete;
    Record& operator=(Record const&) = delete;
    unsigned version() const { return bytes[0]; }
    bool holdsNoKey() const { return bytes[0] == 0 && bytes[1] == 0; }
};

// The full path of the key file: keyFile when it is not none, else
// DV_KEYFILE when set and not empty, else conf/imk.dat of the site tree.
// CI_ExWarning ENOENT when there is no readable file there.
CI_String resolve(CI_String const& keyFile);

// The same choice as resolve, making the file when none exists where it
// would be. Only an explicit choice or a set DV_SITEMOD makes one.
CI_String resolveOrCreate(CI_String const& keyFile);

// Reads up to the first 140 bytes into text; returns the count read.
// CI_ExError CI_EBLACKSTRING_OPEN (the path) when the file cannot be
// opened, or when group or others may read or write it, or another user
// owns it, with the reason chained.
size_t readText(CI_String const& path, char (&text)[TEXT_LENGTH]);

// Reads and decodes the record of the file at path: false when the file
// holds fewer than 140 bytes; the errors of readText and decode.
bool readRecord(CI_String const& path, Record& record);

// Decodes 140 digits; CI_ExError CI_EENCODING "hex" chained with
// CI_EINVALID naming the path (never the text, which is key material).
void decode(char const (&text)[TEXT_LENGTH], CI_String const& path, Record& record);

// The 16-byte AES key of appID under the record of the file at path.
// CI_ExError CI_EBLACKSTRING_CHECKSUM when the master key's digest does not
// match (a locked file that was copied or moved), or with a platform error.
CI_RedString_U applicationKey(Record& record, CI_String const& path, CI_String const& appID);

// Logs, once per process, that a key file holds no key.
void warnNoKey(CI_String const& path);

}  // namespace CI_SiteKey

#endif
