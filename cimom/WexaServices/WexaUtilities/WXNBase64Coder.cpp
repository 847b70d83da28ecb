#include "WXNBase64Coder.h"

#include <cstring>
#include <mutex>

namespace {

const int64_t PageSize = 4096;
const unsigned char NotADigit = 254;
const unsigned char PadValue = 255;

}  // namespace

const char WXNBase64Coder::Base64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
unsigned char WXNBase64Coder::m_DecodeTable[256];
bool WXNBase64Coder::m_Init = false;

WXNBase64Coder::WXNBase64Coder()
    : m_pDBuffer(nullptr),
      m_pEBuffer(nullptr),
      m_nDBufLen(0),
      m_nEBufLen(0),
      m_nDDataLen(0),
      m_nEDataLen(0)
{
}

WXNBase64Coder::~WXNBase64Coder()
{
    delete[] m_pDBuffer;
    delete[] m_pEBuffer;
}

int64_t WXNBase64Coder::RoundToPage(int64_t size)
{
    return (size / PageSize) * PageSize + PageSize;
}

void WXNBase64Coder::_initDecodeTable()
{
    // Built once per process; concurrent first decodes wait for it.
    static std::once_flag once;
    std::call_once(once, [] {
        std::memset(m_DecodeTable, NotADigit, sizeof m_DecodeTable);
        for (unsigned char i = 0; i < 64; ++i) {
            unsigned char c = static_cast<unsigned char>(Base64Digits[i]);
            m_DecodeTable[c] = i;
            m_DecodeTable[c | 0x80] = i;
        }
        m_DecodeTable[static_cast<unsigned char>('=')] = PadValue;
        m_DecodeTable[static_cast<unsigned char>('=') | 0x80] = PadValue;
        m_Init = true;
    });
}

void WXNBase64Coder::AllocEncode(int64_t size)
{
    if (m_nEBufLen < size) {
        delete[] m_pEBuffer;
        m_pEBuffer = nullptr;
        m_nEBufLen = 0;
        int64_t length = RoundToPage(size);
        m_pEBuffer = new unsigned char[static_cast<size_t>(length)];
        m_nEBufLen = length;
    }
    if (m_pEBuffer != nullptr)
        std::memset(m_pEBuffer, 0, static_cast<size_t>(m_nEBufLen));
    m_nEDataLen = 0;
}

void WXNBase64Coder::AllocDecode(int64_t size)
{
    if (m_nDBufLen < size) {
        delete[] m_pDBuffer;
        m_pDBuffer = nullptr;
        m_nDBufLen = 0;
        int64_t length = RoundToPage(size);
        m_pDBuffer = new unsigned char[static_cast<size_t>(length)];
        m_nDBufLen = length;
    }
    if (m_pDBuffer != nullptr)
        std::memset(m_pDBuffer, 0, static_cast<size_t>(m_nDBufLen));
    m_nDDataLen = 0;
}

void WXNBase64Coder::SetDecodeBuffer(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length < 0)
        length = 0;
    AllocDecode(length);
    if (length != 0)
        std::memcpy(m_pDBuffer, data, static_cast<size_t>(length));
    m_nDDataLen = length;
}

void WXNBase64Coder::SetEncodeBuffer(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length < 0)
        length = 0;
    AllocEncode(length);
    int64_t kept = 0;
    for (int64_t i = 0; i < length; ++i) {
        if (!_IsBadMimeChar(data[i]))
            m_pEBuffer[kept++] = data[i];
    }
    m_nEDataLen = kept;
}

bool WXNBase64Coder::_IsBadMimeChar(unsigned char c)
{
    return (c >= 7 && c <= 13) || c == ' ';
}

void WXNBase64Coder::_EncodeRaw(TempBucket& encoded, const TempBucket& decoded)
{
    const unsigned char* d = decoded.nData;
    encoded.nData[0] = static_cast<unsigned char>(d[0] >> 2);
    encoded.nData[1] = static_cast<unsigned char>(((d[0] & 0x03) << 4) | (d[1] >> 4));
    encoded.nData[2] = static_cast<unsigned char>(((d[1] & 0x0f) << 2) | (d[2] >> 6));
    encoded.nData[3] = static_cast<unsigned char>(d[2] & 0x3f);
    encoded.nSize = 4;
}

void WXNBase64Coder::_EncodeToBuffer(const TempBucket& decode, unsigned char* buffer)
{
    TempBucket encoded;
    _EncodeRaw(encoded, decode);
    for (int i = 0; i < 4; ++i)
        buffer[i] = static_cast<unsigned char>(Base64Digits[encoded.nData[i]]);
    // A short final group ends in pad characters.
    if (decode.nSize == 1)
        buffer[2] = '=';
    if (decode.nSize < 3)
        buffer[3] = '=';
}

void WXNBase64Coder::_DecodeRaw(TempBucket& decoded, const TempBucket& encoded)
{
    // Values outside the alphabet enter the same shifts and masks.
    unsigned a = encoded.nData[0], b = encoded.nData[1];
    unsigned c = encoded.nData[2], d = encoded.nData[3];
    decoded.nData[0] = static_cast<unsigned char>((a << 2) | ((b >> 4) & 0x03));
    decoded.nData[1] = static_cast<unsigned char>((b << 4) | ((c >> 2) & 0x0f));
    decoded.nData[2] = static_cast<unsigned char>((c << 6) | (d & 0x3f));
    decoded.nData[3] = 0;
    decoded.nSize = 3;
}

int64_t WXNBase64Coder::_DecodeToBuffer(const TempBucket& decode, unsigned char* buffer)
{
    TempBucket decoded;
    _DecodeRaw(decoded, decode);
    std::memcpy(buffer, decoded.nData, 3);
    return 3;
}

void WXNBase64Coder::Encode(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length < 0)
        length = 0;
    SetDecodeBuffer(data, length);
    AllocEncode(2 * length);

    TempBucket raw;
    int64_t i = 0;
    for (; i + 3 <= length; i += 3) {
        raw.Clear();
        std::memcpy(raw.nData, m_pDBuffer + i, 3);
        raw.nSize = 3;
        _EncodeToBuffer(raw, m_pEBuffer + m_nEDataLen);
        m_nEDataLen += 4;
    }
    if (i < length) {
        raw.Clear();
        raw.nSize = static_cast<unsigned char>(length - i);
        std::memcpy(raw.nData, m_pDBuffer + i, raw.nSize);
        _EncodeToBuffer(raw, m_pEBuffer + m_nEDataLen);
        m_nEDataLen += 4;
    }
}

void WXNBase64Coder::Encode(const char* text)
{
    if (text == nullptr)
        return;
    Encode(reinterpret_cast<const unsigned char*>(text), static_cast<int64_t>(std::strlen(text)));
}

void WXNBase64Coder::Decode(const unsigned char* data, int64_t length)
{
    _initDecodeTable();
    if (data == nullptr || length < 0)
        length = 0;
    SetEncodeBuffer(data, length);
    AllocDecode(length);

    TempBucket raw;
    int64_t i = 0;
    for (; i + 4 <= m_nEDataLen; i += 4) {
        raw.Clear();
        for (int k = 0; k < 4; ++k)
            raw.nData[k] = m_DecodeTable[m_pEBuffer[i + k]];
        // Pad characters count as zero bits.
        if (raw.nData[2] == PadValue)
            raw.nData[2] = 0;
        if (raw.nData[3] == PadValue)
            raw.nData[3] = 0;
        raw.nSize = 4;
        m_nDDataLen += _DecodeToBuffer(raw, m_pDBuffer + m_nDDataLen);
    }
    if (i < m_nEDataLen) {
        raw.Clear();
        raw.nSize = static_cast<unsigned char>(m_nEDataLen - i);
        for (int k = 0; k < raw.nSize; ++k) {
            unsigned char v = m_DecodeTable[m_pEBuffer[i + k]];
            raw.nData[k] = v == PadValue ? 0 : v;
        }
        _DecodeToBuffer(raw, m_pDBuffer + m_nDDataLen);
        m_nDDataLen += raw.nSize;
    }
}

void WXNBase64Coder::Decode(const char* text)
{
    if (text == nullptr)
        return;
    Decode(reinterpret_cast<const unsigned char*>(text), static_cast<int64_t>(std::strlen(text)));
}

unsigned char* WXNBase64Coder::DecodedMessage() const
{
    return m_pDBuffer;
}

const char* WXNBase64Coder::EncodedMessage() const
{
    return reinterpret_cast<const char*>(m_pEBuffer);
}
