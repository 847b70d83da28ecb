// CI_BlackString_U: a secret in its stored, encrypted form.
//
// The bytes are the stored form: a 16-byte vector whose first byte also
// carries the fill count, then the clear text with 0xFF fill bytes under
// AES-128-CBC with the key of a CI_CryptoPtr_U. When the pointer has no
// context (a key file that holds no key) the bytes are the clear text.
// decrypt never throws for bad data: it gives invalidString's text.
//
// createContext reads the site master key file (DV_KEYFILE, else
// conf/imk.dat of the site tree) and, when none exists there, makes one for
// this installation; initialize_ is the start-up check of that file.
// Thread-safety: as CI_String; a crypto pointer is serialised by its user.
#ifndef CI_BLACKSTRING_U_H
#define CI_BLACKSTRING_U_H

#include <iosfwd>

#include "CI_RedString_U.h"
#include "CI_String.h"

class CI_CryptoPtr_U;

class CI_BlackString_U : private CI_String {
public:
    // The clear text given for anything that cannot be decrypted.
    static CI_String const invalidString;

    CI_BlackString_U() noexcept {}
    // Encrypts a copy of clear with the pointer.
    CI_BlackString_U(CI_RedString_U const& clear, CI_CryptoPtr_U const& ptr);
    // Bytes already in the stored form, taken as they are.
    CI_BlackString_U(char const* p, size_t l) : CI_String(p, l) {}
    explicit CI_BlackString_U(CI_String const& stored) noexcept : CI_String(stored) {}
    CI_BlackString_U(CI_BlackString_U const& s) noexcept : CI_String(s) {}
    CI_BlackString_U& operator=(CI_BlackString_U const& s) noexcept
    {
        CI_String::operator=(s);
        return *this;
    }

    CI_BlackString_U& operator+=(CI_BlackString_U const& s)
    {
        CI_String::operator+=(s);
        return *this;
    }

    // Replaces the clear bytes held by their stored form; nothing happens
    // when the pointer has no context.
    void encrypt(CI_CryptoPtr_U const& ptr);
    CI_RedString_U decrypt(CI_CryptoPtr_U const& ptr) const;
    CI_RedString_U asRedString(CI_CryptoPtr_U const& ptr) const { return decrypt(ptr); }
    // Decrypts with oldPtr and encrypts again with newPtr. A string that does
    // not decrypt throws CI_ExError CI_EDECRYPT and stays as it was.
    CI_BlackString_U& reKey(CI_CryptoPtr_U const& newPtr, CI_CryptoPtr_U const& oldPtr);
    // Releases the bytes (wiped when this was the last reference) and takes
    // a copy of l bytes at p; a null p gives the empty string.
    void updateData(char const* p, size_t l);

    CI_String asString() const noexcept { return CI_String(*this); }
    using CI_String::data;
    using CI_String::isNone;
    using CI_String::isNull;
    using CI_String::length;
    char operator[](size_t i) const { return CI_String::operator[](i); }

    // 0, or 22 (EINVAL) for a key file that is too short or of a later
    // version; other failures are logged and let the library start.
    static dv_err_t initialize_();
    // Sets ptr's context to that of appID under the site master key.
    static void createContext(CI_CryptoPtr_U& ptr, CI_String const& appID);

    friend std::istream& operator>>(std::istream& is, CI_BlackString_U& s);
    friend std::istream& getline(std::istream& is, CI_BlackString_U& s, char delim);
};

// Writes nothing: the stored form is not for display.
std::ostream& operator<<(std::ostream& os, CI_BlackString_U const& s);
std::istream& operator>>(std::istream& is, CI_BlackString_U& s);
std::istream& getline(std::istream& is, CI_BlackString_U& s, char delim = '\n');

#endif
