#include "WXNEncryptString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CryptoLog.h"
#include "WXNSecureAllocator.h"

using qumo::crypto::Encrypt;

namespace {

const char Source[] = "WXNEncryptString";
const size_t HeaderSize = 4;
const size_t LineLimit = 134217728;

void logError(const WXNString& text)
{
    qumo::crypto::logCryptoError(Source, text);
}

// The line's length in decimal and a zero byte, zero-filled to 4 bytes.
void writeHeader(size_t length, unsigned char* header)
{
    std::memset(header, 0, HeaderSize);
    char digits[HeaderSize] = {};
    const int n = std::snprintf(digits, sizeof digits, "%zu", length);
    std::memcpy(header, digits, static_cast<size_t>(n));
}

// The length a header gives, or -1 when it is not 1 to 3 decimal digits
// followed by a zero byte.
int readHeader(const unsigned char* header)
{
    int value = 0;
    size_t i = 0;
    for (; i < HeaderSize && header[i] != 0; ++i) {
        if (header[i] < '0' || header[i] > '9' || i == HeaderSize - 1)
            return -1;
        value = value * 10 + (header[i] - '0');
    }
    return i == 0 ? -1 : value;
}

}  // namespace

WXNEncryptString::WXNEncryptString() : _buffer(nullptr), _length(0) {}

WXNEncryptString::WXNEncryptString(const WXNString* line) : _buffer(nullptr), _length(0)
{
    if (line != nullptr)
        encryptString(*line);
}

WXNEncryptString::WXNEncryptString(const char* line) : _buffer(nullptr), _length(0)
{
    if (line != nullptr)
        encryptString(WXNString(line));
}

WXNEncryptString::~WXNEncryptString()
{
    release();
}

void WXNEncryptString::release()
{
    if (_buffer != nullptr) {
        wxnSecureWipe(_buffer, static_cast<uint64_t>(_length) + 1);
        std::free(_buffer);
    }
    _buffer = nullptr;
    _length = 0;
}

void WXNEncryptString::seal(const unsigned char* clear, size_t n)
{
    // A fresh IV: every record is read back from the start of its own key
    // stream.
    _encrypter.SetIV(nullptr);
    uint32_t length = 0;
    char* sealed = _encrypter.EncryptData(clear, static_cast<uint32_t>(n), &length);
    if (sealed == nullptr)
        return;
    _buffer = static_cast<char*>(std::malloc(Encrypt::IVSize + length + 1));
    if (_buffer != nullptr) {
        std::memcpy(_buffer, _encrypter.iv(), Encrypt::IVSize);
        std::memcpy(_buffer + Encrypt::IVSize, sealed, length);
        _buffer[Encrypt::IVSize + length] = '\0';
        _length = static_cast<int>(Encrypt::IVSize + length);
    }
    Encrypt::ReleaseData(sealed, length);
}

void WXNEncryptString::encryptString(const WXNString& line)
{
    release();
    const size_t n = line.length();
    if (n > MaxLineLength) {
        logError("A line of " + WXNString::itoa(static_cast<long>(n)) +
                 " characters is longer than 999 and is not enciphered");
        return;
    }
    unsigned char record[HeaderSize + MaxLineLength];
    writeHeader(n, record);
    if (n > 0)
        std::memcpy(record + HeaderSize, line.buffer(), n);
    seal(record, HeaderSize + n);
    wxnSecureWipe(record, sizeof record);
}

std::istream& WXNEncryptString::readAndEncryptLine(std::istream& in, const char* skip)
{
    WXNString line;
    line.readLine(in, skip, LineLimit);
    encryptString(line);
    return in;
}

std::istream& WXNEncryptString::readToDelim(std::istream& in, const char* delimiters)
{
    WXNString text;
    text.readToDelim(in, delimiters, LineLimit);
    release();
    seal(reinterpret_cast<const unsigned char*>(text.buffer()), text.length());
    return in;
}

std::istream& WXNEncryptString::readAndDecryptLine(std::istream& in)
{
    release();
    unsigned char iv[Encrypt::IVSize];
    if (!in.read(reinterpret_cast<char*>(iv), sizeof iv))
        return in;
    _encrypter.SetIV(iv);
    char header[HeaderSize];
    for (size_t i = 0; i < HeaderSize; ++i) {
        if (!in.get(header[i]))
            return in;
        _encrypter.DecryptChar(&header[i]);
    }
    const int length = readHeader(reinterpret_cast<const unsigned char*>(header));
    wxnSecureWipe(header, sizeof header);
    if (length < 0 || !_encrypter.isReady()) {
        logError("The record header is not a length of 0 to 999 characters");
        in.setstate(std::ios_base::failbit);
        return in;
    }
    char* line = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (line == nullptr) {
        in.setstate(std::ios_base::failbit);
        return in;
    }
    in.read(line, length);
    uint32_t clearLength = 0;
    char* clear = in.gcount() == length
                      ? _encrypter.DecryptData(reinterpret_cast<const unsigned char*>(line),
                                               static_cast<uint32_t>(length), &clearLength)
                      : nullptr;
    if (clear == nullptr) {
        std::free(line);
        in.setstate(std::ios_base::failbit);
        return in;
    }
    std::memcpy(line, clear, clearLength);
    line[length] = '\0';
    Encrypt::ReleaseData(clear, clearLength);
    _buffer = line;
    _length = length;
    return in;
}
