#include "WXNFileSecureBuf.h"

#include "CryptoLog.h"
#include "Encrypt.h"
#include "InstallationKey.h"

using qumo::crypto::Encrypt;
using qumo::crypto::InstallationKey;

namespace {

const char Source[] = "Encrypt";
const size_t ChunkSize = 8192;

void logError(const WXNString& text)
{
    qumo::crypto::logCryptoError(Source, text);
}

}  // namespace

WXNFileSecureBuf::WXNFileSecureBuf() : _mode(Closed), _failed(false) {}

WXNFileSecureBuf::~WXNFileSecureBuf()
{
    close();
}

bool WXNFileSecureBuf::openForWriting(const char* fileName, std::ios_base::openmode mode)
{
    if (_mode != Closed || fileName == nullptr)
        return false;
    if ((mode & std::ios_base::app) != 0) {
        logError(WXNString("Cannot append to the enciphered file ") + fileName);
        return false;
    }
    InstallationKey key;
    if (!key.isValid())
        return false;
    _encryptDecryptObject.reset(new Encrypt(key.cipherKey(), nullptr));
    if (!_encryptDecryptObject->isReady()) {
        _release();
        return false;
    }
    if (_file.open(fileName, std::ios_base::out | std::ios_base::binary | std::ios_base::trunc) ==
        nullptr) {
        _release();
        return false;
    }
    _fileName = fileName;
    _mode = Writing;
    _failed = false;
    _cipherText.resize(ChunkSize);
    unsigned char* area = _clear.writePrivateBuffer(ChunkSize);
    setp(reinterpret_cast<char*>(area), reinterpret_cast<char*>(area) + ChunkSize);
    if (!_writeCipher(_encryptDecryptObject->iv(), Encrypt::IVSize)) {
        logError("Could not write the enciphered file " + _fileName);
        _release();
        return false;
    }
    return true;
}

bool WXNFileSecureBuf::openForReading(const char* fileName, std::ios_base::openmode)
{
    if (_mode != Closed || fileName == nullptr)
        return false;
    InstallationKey key;
    if (!key.isValid())
        return false;
    if (_file.open(fileName, std::ios_base::in | std::ios_base::binary) == nullptr)
        return false;
    unsigned char iv[Encrypt::IVSize];
    const std::streamsize ivSize = static_cast<std::streamsize>(Encrypt::IVSize);
    if (_file.sgetn(reinterpret_cast<char*>(iv), ivSize) != ivSize) {
        logError(WXNString("Enciphered file ") + fileName +
                 " is shorter than its initialisation vector; it is not read");
        _release();
        return false;
    }
    _encryptDecryptObject.reset(new Encrypt(key.cipherKey(), iv));
    if (!_encryptDecryptObject->isReady()) {
        _release();
        return false;
    }
    _cipherText.resize(ChunkSize);
    _clear.writePrivateBuffer(ChunkSize);
    _fileName = fileName;
    _mode = Reading;
    _failed = false;
    return true;
}

bool WXNFileSecureBuf::close()
{
    if (_mode == Closed)
        return false;
    bool ok = true;
    if (_mode == Writing) {
        ok = _flushClear();
        ok = _file.close() != nullptr && ok;
        if (!ok)
            logError("Could not write the enciphered file " + _fileName);
    }
    _release();
    return ok;
}

void WXNFileSecureBuf::_release()
{
    if (_file.is_open())
        _file.close();
    setp(nullptr, nullptr);
    setg(nullptr, nullptr, nullptr);
    _clear = WXNSecureBuffer();
    _cipherText.clear();
    _encryptDecryptObject.reset();
    _mode = Closed;
}

bool WXNFileSecureBuf::_writeCipher(const unsigned char* data, size_t n)
{
    const std::streamsize length = static_cast<std::streamsize>(n);
    if (_file.sputn(reinterpret_cast<const char*>(data), length) != length) {
        _failed = true;
        return false;
    }
    return true;
}

bool WXNFileSecureBuf::_flushClear()
{
    if (_mode != Writing || _failed)
        return false;
    const size_t n = static_cast<size_t>(pptr() - pbase());
    if (n == 0)
        return true;
    const unsigned char* clear = reinterpret_cast<const unsigned char*>(pbase());
    if (!_encryptDecryptObject->EncryptData(clear, static_cast<uint32_t>(n), _cipherText.data())) {
        _failed = true;
        return false;
    }
    setp(pbase(), epptr());
    return _writeCipher(_cipherText.data(), n);
}

WXNFileSecureBuf::int_type WXNFileSecureBuf::overflow(int_type c)
{
    if (!_flushClear())
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int WXNFileSecureBuf::sync()
{
    if (_mode != Writing)
        return 0;
    return _flushClear() && _file.pubsync() == 0 ? 0 : -1;
}

WXNFileSecureBuf::int_type WXNFileSecureBuf::underflow()
{
    if (gptr() != nullptr && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (_mode != Reading || _failed)
        return traits_type::eof();
    const std::streamsize got = _file.sgetn(reinterpret_cast<char*>(_cipherText.data()),
                                            static_cast<std::streamsize>(ChunkSize));
    if (got <= 0)
        return traits_type::eof();
    unsigned char* clear = _clear.writePrivateBuffer(ChunkSize);
    if (!_encryptDecryptObject->DecryptData(_cipherText.data(), static_cast<uint32_t>(got), clear)) {
        // Never hand out a block that was not deciphered.
        _failed = true;
        setg(nullptr, nullptr, nullptr);
        return traits_type::eof();
    }
    char* begin = reinterpret_cast<char*>(clear);
    setg(begin, begin, begin + got);
    return traits_type::to_int_type(*gptr());
}

std::streamsize WXNFileSecureBuf::showmanyc()
{
    if (_mode != Reading || _failed)
        return -1;
    // Cipher text is as long as clear text: the file's own count holds.
    return _file.in_avail();
}
