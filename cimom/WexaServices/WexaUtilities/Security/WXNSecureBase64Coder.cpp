#include "WXNSecureBase64Coder.h"

#include "WXNSecureAllocator.h"

WXNSecureBase64Coder::WXNSecureBase64Coder() {}

WXNSecureBase64Coder::~WXNSecureBase64Coder()
{
    // The base destructor frees both sides after this.
    if (m_pDBuffer != nullptr)
        wxnSecureWipe(m_pDBuffer, static_cast<uint64_t>(m_nDBufLen));
    if (m_pEBuffer != nullptr)
        wxnSecureWipe(m_pEBuffer, static_cast<uint64_t>(m_nEBufLen));
}

// The base frees a side it outgrows without wiping it.
void WXNSecureBase64Coder::AllocEncode(int64_t size)
{
    if (m_pEBuffer != nullptr && m_nEBufLen < size)
        wxnSecureWipe(m_pEBuffer, static_cast<uint64_t>(m_nEBufLen));
    WXNBase64Coder::AllocEncode(size);
}

void WXNSecureBase64Coder::AllocDecode(int64_t size)
{
    if (m_pDBuffer != nullptr && m_nDBufLen < size)
        wxnSecureWipe(m_pDBuffer, static_cast<uint64_t>(m_nDBufLen));
    WXNBase64Coder::AllocDecode(size);
}

WXNString WXNSecureBase64Coder::encode(const WXNString& text)
{
    if (text.length() == 0)
        return WXNString();
    WXNSecureBase64Coder coder;
    coder.Encode(reinterpret_cast<const unsigned char*>(text.data()),
                 static_cast<int64_t>(text.length()));
    return WXNString(coder.EncodedMessage());
}

WXNString WXNSecureBase64Coder::decode(const WXNString& text)
{
    if (text.length() == 0)
        return WXNString();
    WXNSecureBase64Coder coder;
    coder.Decode(reinterpret_cast<const unsigned char*>(text.data()),
                 static_cast<int64_t>(text.length()));
    return WXNString(reinterpret_cast<const char*>(coder.DecodedMessage()));
}
