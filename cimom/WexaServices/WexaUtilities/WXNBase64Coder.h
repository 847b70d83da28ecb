// WXNBase64Coder: Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
// The coder keeps its last input and output: each Encode or Decode
// overwrites both sides. Decoding skips white space and reports nothing;
// characters outside the alphabet decode to arbitrary bytes, and pad
// characters decode to zero bytes, so callers that need the exact byte
// count compute it from the text.
//
// A coder belongs to one thread at a time.
#ifndef WXNBASE64CODER_H
#define WXNBASE64CODER_H

#include <cstdint>

class WXNBase64Coder {
public:
    static const char Base64Digits[];

    WXNBase64Coder();
    virtual ~WXNBase64Coder();

    virtual void Encode(const unsigned char* data, int64_t length);
    virtual void Decode(const unsigned char* data, int64_t length);
    // A null text does nothing.
    virtual void Encode(const char* text);
    virtual void Decode(const char* text);

    // The decoded bytes, then zero bytes up to the side's capacity.
    virtual unsigned char* DecodedMessage() const;
    // The encoded text, NUL-terminated; null before the first non-empty encode.
    virtual const char* EncodedMessage() const;

    // Makes the side at least size bytes (whole pages), zero-filled, empty.
    virtual void AllocEncode(int64_t size);
    virtual void AllocDecode(int64_t size);
    // The encoded side keeps only the bytes that are not white space.
    virtual void SetEncodeBuffer(const unsigned char* data, int64_t length);
    virtual void SetDecodeBuffer(const unsigned char* data, int64_t length);

    // Size rounded up to whole 4096-byte pages; an exact multiple gains one.
    static int64_t RoundToPage(int64_t size);

protected:
    struct TempBucket {
        unsigned char nData[4];
        unsigned char nSize;
        void Clear() {
            nData[0] = nData[1] = nData[2] = nData[3] = 0;
            nSize = 0;
        }
    };

    virtual void _EncodeToBuffer(const TempBucket& decode, unsigned char* buffer);
    virtual int64_t _DecodeToBuffer(const TempBucket& decode, unsigned char* buffer);
    virtual void _EncodeRaw(TempBucket& encoded, const TempBucket& decoded);
    virtual void _DecodeRaw(TempBucket& decoded, const TempBucket& encoded);
    virtual bool _IsBadMimeChar(unsigned char c);

    unsigned char* m_pDBuffer;
    unsigned char* m_pEBuffer;
    int64_t m_nDBufLen;
    int64_t m_nEBufLen;
    int64_t m_nDDataLen;
    int64_t m_nEDataLen;

    static unsigned char m_DecodeTable[256];
    static bool m_Init;

private:
    WXNBase64Coder(const WXNBase64Coder&) = delete;
    WXNBase64Coder& operator=(const WXNBase64Coder&) = delete;

    static void _initDecodeTable();
};

#endif
