#include "WXNFileSecureBuf.h"

#include <algorithm>
#include <cstring>

#include "CryptoLog.h"
#include "WXNSecureAllocator.h"

using qumo::crypto::Encrypt;

namespace {

const char Source[] = "Encrypt";

void logError(const WXNString& text)
{
    qumo::crypto::logCryptoError(Source, text);
}

}  // namespace

WXNFileSecureBuf::WXNFileSecureBuf()
    : _inBufTranslated(false), _seekOff(0), _lastEncryptedpptr(nullptr), _mode(Closed),
      _failed(false), _ivPlaced(false), _ivSpent(false), _stashBegin(nullptr),
      _stashEnd(nullptr), _processed(0)
{
}

WXNFileSecureBuf::WXNFileSecureBuf(QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm)
    : _inBufTranslated(false), _seekOff(0), _encryptDecryptObject(algorithm),
      _lastEncryptedpptr(nullptr), _mode(Closed), _failed(false), _ivPlaced(false),
      _ivSpent(false), _stashBegin(nullptr), _stashEnd(nullptr), _processed(0)
{
}

WXNFileSecureBuf::~WXNFileSecureBuf()
{
    // Here, not in the base: the base would write pending bytes in clear.
    close();
}

void WXNFileSecureBuf::_reset()
{
    _mode = Closed;
    _inBufTranslated = false;
    _seekOff = 0;
    _lastEncryptedpptr = nullptr;
    _failed = false;
    _ivPlaced = false;
    _stashBegin = _stashEnd = nullptr;
    _processed = 0;
}

WXNFileSecureBuf* WXNFileSecureBuf::openForWriting(const char* fileName,
                                                   std::ios_base::openmode mode)
{
    if (is_open() || fileName == nullptr)
        return nullptr;
    if ((mode & std::ios_base::app) != 0) {
        logError(WXNString("Cannot append to the enciphered file ") + fileName);
        return nullptr;
    }
    if (_ivSpent)
        _encryptDecryptObject.SetIV(nullptr);
    // Without a cipher nothing could be written: leave the file alone.
    if (!_encryptDecryptObject.isReady())
        return nullptr;
    const std::ios_base::openmode writing = (mode & ~std::ios_base::in) | std::ios_base::out |
                                            std::ios_base::trunc | std::ios_base::binary;
    if (std::filebuf::open(fileName, writing) == nullptr)
        return nullptr;
    _reset();
    _mode = Writing;
    _ivSpent = true;
    return this;
}

WXNFileSecureBuf* WXNFileSecureBuf::openForReading(const char* fileName,
                                                   std::ios_base::openmode mode)
{
    if (is_open() || fileName == nullptr || !_encryptDecryptObject.isReady())
        return nullptr;
    const std::ios_base::openmode reading =
        (mode & ~(std::ios_base::out | std::ios_base::trunc | std::ios_base::app)) |
        std::ios_base::in | std::ios_base::binary;
    if (std::filebuf::open(fileName, reading) == nullptr)
        return nullptr;
    _reset();
    _mode = Reading;
    _ivSpent = true;
    bool ok = false;
    try {
        ok = _readIV(fileName);
    } catch (...) {
        logError(WXNString("Could not read the enciphered file ") + fileName);
    }
    if (!ok) {
        close();
        return nullptr;
    }
    return this;
}

bool WXNFileSecureBuf::_readIV(const char* fileName)
{
    unsigned char iv[Encrypt::IVSize];
    size_t have = 0;
    while (have < Encrypt::IVSize) {
        if (gptr() == egptr() &&
            traits_type::eq_int_type(std::filebuf::underflow(), traits_type::eof()))
            break;
        const size_t n = std::min(static_cast<size_t>(egptr() - gptr()), Encrypt::IVSize - have);
        std::memcpy(iv + have, gptr(), n);
        gbump(static_cast<int>(n));
        have += n;
    }
    if (have == 0)
        return true;  // an empty file: no clear text
    if (have < Encrypt::IVSize) {
        logError(WXNString("Enciphered file ") + fileName +
                 " is shorter than its initialisation vector; it is not read");
        return false;
    }
    _encryptDecryptObject.SetIV(iv);
    if (!_encryptDecryptObject.isReady())
        return false;
    // Kept out of sight until the first read, so that nothing hands out
    // cipher text and a SetCipher before that read still applies to it.
    _stashBegin = gptr();
    _stashEnd = egptr();
    setg(eback(), gptr(), gptr());
    return true;
}

WXNFileSecureBuf* WXNFileSecureBuf::close()
{
    if (!is_open()) {
        _reset();
        return nullptr;
    }
    bool ok = true;
    if (_mode == Writing && !_encipherPending())
        ok = false;
    if (_mode == Reading && eback() != nullptr)
        wxnSecureWipe(eback(), static_cast<uint64_t>(egptr() - eback()));
    ok = !_failed && ok;
    // The base writes the enciphered put area through overflow.
    ok = std::filebuf::close() != nullptr && ok;
    _reset();
    return ok ? this : nullptr;
}

void WXNFileSecureBuf::SetCipher(const char* key, const char* iv)
{
    _encryptDecryptObject.SetCipher(key, iv);
}

// Reading.

bool WXNFileSecureBuf::_decryptInBuf()
{
    const uint32_t n = static_cast<uint32_t>(egptr() - gptr());
    uint32_t length = 0;
    char* clear = _encryptDecryptObject.DecryptData(reinterpret_cast<unsigned char*>(gptr()), n,
                                                    &length);
    if (clear == nullptr || length != n) {
        Encrypt::ReleaseData(clear, length);
        _failed = true;
        setg(eback(), egptr(), egptr());
        return false;
    }
    std::memcpy(gptr(), clear, n);
    Encrypt::ReleaseData(clear, length);
    _inBufTranslated = true;
    _processed += n;
    return true;
}

WXNFileSecureBuf::int_type WXNFileSecureBuf::underflow()
{
    if (_mode != Reading || _failed)
        return traits_type::eof();
    for (;;) {
        if (gptr() < egptr()) {
            if (!_inBufTranslated && !_decryptInBuf())
                return traits_type::eof();
            if (_seekOff > 0) {
                const int64_t skip = std::min<int64_t>(_seekOff, egptr() - gptr());
                gbump(static_cast<int>(skip));
                _seekOff -= skip;
                continue;
            }
            return traits_type::to_int_type(*gptr());
        }
        _inBufTranslated = false;
        if (_stashBegin != nullptr) {
            // To the start of the area, so that no IV byte can be put back.
            const size_t n = static_cast<size_t>(_stashEnd - _stashBegin);
            std::memmove(eback(), _stashBegin, n);
            setg(eback(), eback(), eback() + n);
            _stashBegin = _stashEnd = nullptr;
            continue;
        }
        if (traits_type::eq_int_type(std::filebuf::underflow(), traits_type::eof()))
            return traits_type::eof();
    }
}

WXNFileSecureBuf::int_type WXNFileSecureBuf::uflow()
{
    const int_type c = underflow();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        gbump(1);
    return c;
}

WXNFileSecureBuf::int_type WXNFileSecureBuf::pbackfail(int_type c)
{
    if (_mode != Reading || gptr() == eback())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()) &&
        !traits_type::eq(traits_type::to_char_type(c), gptr()[-1]))
        return traits_type::eof();
    gbump(-1);
    return traits_type::not_eof(c);
}

std::streamsize WXNFileSecureBuf::xsgetn(char_type* s, std::streamsize n)
{
    std::streamsize done = 0;
    while (done < n) {
        if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof()))
            break;
        const std::streamsize take = std::min<std::streamsize>(egptr() - gptr(), n - done);
        std::memcpy(s + done, gptr(), static_cast<size_t>(take));
        gbump(static_cast<int>(take));
        done += take;
    }
    return done;
}

std::streamsize WXNFileSecureBuf::showmanyc()
{
    if (_mode != Reading || _failed)
        return 0;
    return (egptr() - gptr()) + (_stashEnd - _stashBegin);
}

// Positions.

std::streamoff WXNFileSecureBuf::_position() const
{
    if (_mode == Writing)
        return _processed + (pptr() - _lastEncryptedpptr);
    return _processed - (egptr() - gptr()) + _seekOff;
}

WXNFileSecureBuf::pos_type WXNFileSecureBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                     std::ios_base::openmode)
{
    const pos_type failed(off_type(-1));
    if (_mode == Closed || _failed || dir == std::ios_base::end)
        return failed;
    const std::streamoff here = _position();
    const std::streamoff target = dir == std::ios_base::cur ? here + off : off;
    if (target == here)
        return pos_type(here);
    // One key stream, read from its start: the only way is forward.
    if (_mode != Reading || target < here)
        return failed;
    const std::streamoff skip = target - here;
    const std::streamoff waiting = egptr() - gptr();
    if (skip <= waiting) {
        gbump(static_cast<int>(skip));
    } else {
        setg(eback(), egptr(), egptr());
        _seekOff += skip - waiting;
    }
    return pos_type(target);
}

WXNFileSecureBuf::pos_type WXNFileSecureBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

// Writing.

bool WXNFileSecureBuf::_encipherPending()
{
    const uint32_t n = static_cast<uint32_t>(pptr() - _lastEncryptedpptr);
    if (n == 0)
        return !_failed;
    if (_failed) {
        _dropPending();
        return false;
    }
    uint32_t length = 0;
    char* sealed = _encryptDecryptObject.EncryptData(
        reinterpret_cast<unsigned char*>(_lastEncryptedpptr), n, &length);
    if (sealed == nullptr || length != n) {
        Encrypt::ReleaseData(sealed, length);
        _failed = true;
        _dropPending();
        return false;
    }
    std::memcpy(_lastEncryptedpptr, sealed, n);
    Encrypt::ReleaseData(sealed, length);
    _processed += n;
    _lastEncryptedpptr = pptr();
    return true;
}

void WXNFileSecureBuf::_dropPending()
{
    const std::ptrdiff_t n = pptr() - _lastEncryptedpptr;
    wxnSecureWipe(_lastEncryptedpptr, static_cast<uint64_t>(n));
    pbump(-static_cast<int>(n));
}

WXNFileSecureBuf::int_type WXNFileSecureBuf::overflow(int_type c)
{
    if (_mode != Writing || !_encipherPending())
        return traits_type::eof();
    // Writes the (enciphered) area, or sets it up on the first write.
    if (traits_type::eq_int_type(std::filebuf::overflow(traits_type::eof()), traits_type::eof()))
        return traits_type::eof();
    _lastEncryptedpptr = pptr();
    if (epptr() - pptr() <= static_cast<std::ptrdiff_t>(Encrypt::IVSize)) {
        logError("The enciphered file has no write buffer");
        _failed = true;
        return traits_type::eof();
    }
    if (!_ivPlaced) {
        std::memcpy(pptr(), _encryptDecryptObject.iv(), Encrypt::IVSize);
        pbump(static_cast<int>(Encrypt::IVSize));
        _lastEncryptedpptr = pptr();
        _ivPlaced = true;
    }
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize WXNFileSecureBuf::xsputn(const char_type* s, std::streamsize n)
{
    if (_mode != Writing || _failed)
        return 0;
    std::streamsize done = 0;
    while (done < n) {
        const std::streamsize room = epptr() - pptr();
        if (room == 0) {
            if (traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof()))
                break;
            continue;
        }
        const std::streamsize take = std::min(room, n - done);
        std::memcpy(pptr(), s + done, static_cast<size_t>(take));
        pbump(static_cast<int>(take));
        done += take;
    }
    return done;
}

int WXNFileSecureBuf::sync()
{
    if (_mode != Writing)
        return 0;
    if (!_encipherPending())
        return -1;
    return std::filebuf::sync();
}
