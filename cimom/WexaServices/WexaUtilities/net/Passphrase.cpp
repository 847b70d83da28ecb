#include "Passphrase.h"

#include <errno.h>
#include <sys/stat.h>

#include <mutex>

#include "CryptoLog.h"
#include "Encrypt.h"
#include "FileIoUtil.h"
#include "QumoSecurityHelper.h"
#include "UtilityException.h"
#include "WXNEntropy.h"
#include "WXNSecureAllocator.h"

using qumo::crypto::Encrypt;

namespace {

const char FileName[] = "Passphrase.dll";
const char SaveSource[] = "Passphrase::SetPassphrase";
const char ReadSource[] = "Passphrase::GetPassphraseFromFile";
const char SaveFailed[] = "Exception while saving passphrase data";
const char ReadFailed[] = "Could not read from the passphrase file: ";
const int FileErrorCode = 27141;
const uint32_t RandomBytes = 32;

std::mutex& passphraseLock()
{
    static std::mutex lock;
    return lock;
}

void logError(const char* source, const WXNString& text)
{
    qumo::crypto::logCryptoError(source, text);
}

bool fileIsMissing(const WXNString& file)
{
    struct stat st;
    return ::lstat(file.buffer(), &st) != 0 && errno == ENOENT;
}

// The clear pass phrase of a file's bytes: its IV, then the cipher text.
WXNString decipher(const WXNString& file, const WXNSecureBuffer& bytes)
{
    if (bytes.size() == 0)
        return WXNString();
    if (bytes.size() < Encrypt::IVSize)
        throw UtilityException(ReadSource, file + " is shorter than its initialisation vector",
                               FileErrorCode);
    Encrypt cipher;
    cipher.SetIV(bytes.buffer());
    uint32_t length = 0;
    char* clear = cipher.DecryptData(bytes.buffer() + Encrypt::IVSize,
                                     bytes.size() - Encrypt::IVSize, &length);
    if (clear == nullptr)
        throw UtilityException(ReadSource, "Could not decipher " + file, FileErrorCode);
    const WXNString passphrase(clear, static_cast<size_t>(length));
    Encrypt::ReleaseData(clear, length);
    return passphrase;
}

}  // namespace

WXNString Passphrase::_passphrase;

WXNString Passphrase::GetPassphrase()
{
    std::lock_guard<std::mutex> guard(passphraseLock());
    if (_passphrase.isNull())
        _passphrase = GetPassphraseFromFile();
    return _passphrase;
}

void Passphrase::SetPassphrase(const WXNString& passphrase)
{
    std::lock_guard<std::mutex> guard(passphraseLock());
    WritePassphrase(passphrase);
}

WXNString Passphrase::GetSecurityDirectory()
{
    return QumoSecurityHelper::getInstance()->certificatesDirectory() + "/";
}

WXNString Passphrase::GetPassphraseFilename()
{
    return GetSecurityDirectory() + FileName;
}

WXNString Passphrase::GetPassphraseFromFile()
{
    const WXNString file = GetPassphraseFilename();
    try {
        return decipher(file, FileIoUtil().readSecureData(file));
    } catch (const UtilityException& e) {
        // A file that exists but cannot be read still holds the only pass
        // phrase of the private key: it is never replaced by a new one. A
        // missing one is a first start's, made below.
        if (!fileIsMissing(file)) {
            logError(ReadSource, ReadFailed + e.getMessage());
            throw;
        }
    }
    const WXNString fresh = CreatePassphrase();
    WritePassphrase(fresh);
    return fresh;
}

WXNString Passphrase::CreatePassphrase()
{
    static const char Digits[] = "0123456789abcdef";
    const WXNSecureBuffer random = WXNEntropy().entropy(RandomBytes);
    if (random.size() != RandomBytes)
        throw UtilityException("Passphrase::CreatePassphrase",
                               "Could not create a passphrase: no random data", FileErrorCode);
    char text[2 * RandomBytes];
    for (uint32_t i = 0; i < RandomBytes; ++i) {
        text[2 * i] = Digits[random.buffer()[i] >> 4];
        text[2 * i + 1] = Digits[random.buffer()[i] & 15];
    }
    const WXNString passphrase(text, sizeof text);
    wxnSecureWipe(text, sizeof text);
    return passphrase;
}

void Passphrase::WritePassphrase(const WXNString& passphrase)
{
    Encrypt cipher;
    try {
        uint32_t length = 0;
        char* sealed = cipher.EncryptData(reinterpret_cast<const unsigned char*>(passphrase.buffer()),
                                          static_cast<uint32_t>(passphrase.length()), &length);
        if (sealed == nullptr)
            throw UtilityException(SaveSource, "Could not encipher the passphrase", FileErrorCode);
        WXNSecureBuffer data(cipher.iv(), Encrypt::IVSize);
        data.append(sealed, length);
        Encrypt::ReleaseData(sealed, length);
        FileIoUtil().writeSecureData(GetPassphraseFilename(), data);
        _passphrase = passphrase;
    } catch (const WexaBaseException& e) {
        logError(SaveSource, e.getMessage());
        logError(SaveSource, SaveFailed);
        throw UtilityException(SaveSource, SaveFailed, FileErrorCode);
    } catch (...) {
        logError(SaveSource, SaveFailed);
        throw UtilityException(SaveSource, SaveFailed, FileErrorCode);
    }
}
