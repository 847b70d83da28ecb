#include "WXNSecureBase64Coder.h"

#include <algorithm>

#include "WXNSecureAllocator.h"

namespace {

// Texts up to this length go through the thread's kept coder, whose sides
// then never grow past three pages; longer ones get a coder of their own.
const size_t KeptTextLength = 4096;

}  // namespace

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

void WXNSecureBase64Coder::wipeWritten()
{
    // A coding writes at most a few bytes past the longer of the two data
    // lengths on either side; the rest of each side is still zero.
    const int64_t written = std::max(m_nDDataLen, m_nEDataLen) + 4;
    if (m_pDBuffer != nullptr)
        wxnSecureWipe(m_pDBuffer, static_cast<uint64_t>(std::min(written, m_nDBufLen)));
    if (m_pEBuffer != nullptr)
        wxnSecureWipe(m_pEBuffer, static_cast<uint64_t>(std::min(written, m_nEBufLen)));
    m_nDDataLen = 0;
    m_nEDataLen = 0;
}

class WXNSecureBase64Coder::KeptUse {
public:
    explicit KeptUse(size_t textLength);
    ~KeptUse();
    WXNSecureBase64Coder* operator->() const { return _coder; }

private:
    KeptUse(const KeptUse&) = delete;
    KeptUse& operator=(const KeptUse&) = delete;
    WXNSecureBase64Coder _own;
    WXNSecureBase64Coder* _coder;
};

WXNSecureBase64Coder::KeptUse::KeptUse(size_t textLength)
{
    // One kept coder per thread spares every short secret two page
    // allocations; nothing of a secret stays in it after the call.
    thread_local WXNSecureBase64Coder kept;
    _coder = textLength <= KeptTextLength ? &kept : &_own;
}

WXNSecureBase64Coder::KeptUse::~KeptUse()
{
    if (_coder != &_own)
        _coder->wipeWritten();
}

WXNString WXNSecureBase64Coder::encode(const WXNString& text)
{
    if (text.length() == 0)
        return WXNString();
    KeptUse use(text.length());
    use->Encode(reinterpret_cast<const unsigned char*>(text.data()),
                static_cast<int64_t>(text.length()));
    return WXNString(use->EncodedMessage());
}

WXNString WXNSecureBase64Coder::decode(const WXNString& text)
{
    if (text.length() == 0)
        return WXNString();
    KeptUse use(text.length());
    use->Decode(reinterpret_cast<const unsigned char*>(text.data()),
                static_cast<int64_t>(text.length()));
    return WXNString(reinterpret_cast<const char*>(use->DecodedMessage()));
}
