#include "WXNCheckSum.h"

#include "CI_fmt.h"
#include "MsgDigest.h"

WXNCheckSum::WXNCheckSum() : _checkSum(0) {}

WXNCheckSum::WXNCheckSum(const WXNString&) : _checkSum(0) {}

void WXNCheckSum::AddToCheckSum(unsigned char byte)
{
    _checkSum += byte;
}

void WXNCheckSum::AddToCheckSum(const WXNString& s)
{
    const char* data = s.data();
    for (size_t i = 0; i < s.length(); ++i)
        _checkSum += static_cast<unsigned char>(data[i]);
}

void WXNCheckSum::AddToCheckSum(const char* data, unsigned int length)
{
    if (data == nullptr)
        return;
    for (unsigned int i = 0; i < length; ++i)
        _checkSum += static_cast<unsigned char>(data[i]);
}

void WXNCheckSum::AddToCheckSum(uint32_t value)
{
    CI_String text = CI_fmt(static_cast<unsigned int>(value));
    AddToCheckSum(text.data(), static_cast<unsigned int>(text.length()));
}

WXNSmrPtr<WXNString> WXNCheckSum::GetCheckSum() const
{
    CI_String text = CI_fmt(static_cast<unsigned int>(_checkSum));
    return WXNSmrPtr<WXNString>(new WXNString(text.data(), static_cast<size_t>(text.length())));
}

WXNSmrPtr<WXNString> WXNCheckSum::GetCheckSumEncrypted() const
{
    qumo::crypto::MsgDigest digest(*GetCheckSum());
    return digest.getDigest();
}
