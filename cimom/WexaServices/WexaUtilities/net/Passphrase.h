// Passphrase: the pass phrase of the server's private key file, one for the
// whole process. The first use creates it (256 random bits as 64 lower-case
// hexadecimal digits) when no pass phrase file exists yet; it is kept
// enciphered with the installation key (qumo::crypto::Encrypt) in the file
// "Passphrase.dll" of the certificates directory, owner-only (0600), and
// cached in memory once read.
//
// GetPassphrase and SetPassphrase throw UtilityException (code 27141) when
// the file cannot be written, and GetPassphrase passes on the
// UtilityException of a pass phrase file that exists but cannot be read
// (that file is never replaced by a new pass phrase). Callers reached from
// the cryptographic toolkit's callbacks must catch it.
//
// Thread-safety: every call is serialised under one process-wide lock, so
// the file is read or created once however many threads ask at once.
#ifndef PASSPHRASE_H
#define PASSPHRASE_H

#include "WXNString.h"

class Passphrase {
public:
    // The pass phrase, loaded (or created) on first use; a copy.
    static WXNString GetPassphrase();
    // Replaces the file through a temporary file and a rename, then the
    // cache; on failure both keep their previous content.
    static void SetPassphrase(const WXNString& passphrase);
    // The certificates directory followed by "/".
    static WXNString GetSecurityDirectory();

private:
    Passphrase() = delete;

    static WXNString GetPassphraseFromFile();
    static WXNString CreatePassphrase();
    static WXNString GetPassphraseFilename();
    // SetPassphrase without taking the lock.
    static void WritePassphrase(const WXNString& passphrase);

    static WXNString _passphrase;
};

#endif
