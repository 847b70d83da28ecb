// CI_BlackString_U: the start-up check of the site master key file.
#include "CI_BlackString_U.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Filespec.h"
#include "NX_Errors.h"

namespace {

// The key record is 70 bytes, stored as 140 hexadecimal digits; its first
// byte is the format version.
size_t const KEY_TEXT_LENGTH = 140;
unsigned const NEWEST_KEY_VERSION = 1;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The version byte from its two digits. Only those are quoted in the error:
// the rest of the record is key material and stays out of the log.
unsigned decodeVersion(char const* text)
{
    int hi = hexValue(text[0]), lo = hexValue(text[1]);
    if (hi < 0 || lo < 0) {
        CI_ExError e(CI_EENCODING, "hex");
        e.chain(CI_EINVALID, CI_String(text, 2));
        e.throwThis();
    }
    return static_cast<unsigned>(hi * 16 + lo);
}

// DV_KEYFILE when set and not empty, else imk.dat under conf of the site
// tree; either is resolved to a readable full path.
CI_String keyFilePath()
{
    char const* named = std::getenv("DV_KEYFILE");
    if (named != nullptr && named[0] != '\0')
        return CI_Filespec(CI_String(named), CI_Filespec::READ, 0).filespec();
    return CI_Filespec(CI_Filespec::SITEMOD, CI_String("conf"), CI_String("imk.dat")).filespec();
}

}  // namespace

dv_err_t CI_BlackString_U::initialize_()
{
    try {
        CI_String path = keyFilePath();
        std::FILE* f = std::fopen(path.data(), "rbe");
        if (f == nullptr)
            CI_ExError(CI_EBLACKSTRING_OPEN, path).throwThis();
        char text[KEY_TEXT_LENGTH];
        size_t got = 0;
        while (got < sizeof text) {
            size_t n = std::fread(text + got, 1, sizeof text - got, f);
            if (n == 0)
                break;
            got += n;
        }
        std::fclose(f);
        if (got < sizeof text) {
            explicit_bzero(text, sizeof text);
            CI_ExError(CI_EBLACKSTRING_READ, path).log(CI_Exception_::QUIET_Level);
            return EINVAL;
        }

        char digits[2] = {text[0], text[1]};
        explicit_bzero(text, sizeof text);
        unsigned version = decodeVersion(digits);
        if (version > NEWEST_KEY_VERSION) {
            CI_ExError(CI_EBLACKSTRING_NEWER_IMK, path).log(CI_Exception_::QUIET_Level);
            return EINVAL;
        }
        return 0;
    } catch (CI_Exception const& e) {
        // The key file is checked again, with the full error, when a context
        // is first made; the library may start without it.
        e.log(CI_Exception_::QUIET_Level);
        return 0;
    }
}
