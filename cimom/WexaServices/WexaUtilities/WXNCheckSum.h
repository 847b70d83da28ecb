// WXNCheckSum: a 32-bit running sum of bytes (wrapping), with a decimal
// text form and the SHA-256 digest of that text.
#ifndef WXNCHECKSUM_H
#define WXNCHECKSUM_H

#include <cstdint>

#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNCheckSum {
public:
    WXNCheckSum();
    // The string is ignored.
    explicit WXNCheckSum(const WXNString& ignored);

    void AddToCheckSum(unsigned char byte);
    void AddToCheckSum(const WXNString& s);
    void AddToCheckSum(const char* data, unsigned int length);
    // Adds the characters of the number's decimal text: 105 adds '1', '0', '5'.
    void AddToCheckSum(uint32_t value);

    // The sum as unsigned decimal text.
    WXNSmrPtr<WXNString> GetCheckSum() const;
    // The upper-case hexadecimal SHA-256 digest of GetCheckSum's text.
    WXNSmrPtr<WXNString> GetCheckSumEncrypted() const;

private:
    uint32_t _checkSum;
};

#endif
