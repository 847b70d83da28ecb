// CI_FlowAES_CBC_U: the encryptor flow of negotiated stacks, AES-128 in CBC
// mode over the block framing, with every write sent as one authenticated
// record.
//
// A record is an encrypted header block (the direction's 64-bit record
// number and the count of data blocks), the encrypted data blocks, and a
// 16-byte tag: HMAC-SHA-256, cut to 128 bits, over the record number, the
// header and the data cipher blocks. The chaining runs on across every
// record of a direction. The reader keeps a record until it is whole and
// checks its size, tag and number before it decrypts a byte of it; any
// failure, a record cut short by the end of the stream included, raises
// CI_ExErrorCI_EPROTO ("message authentication failed"), closes the flow
// and fails every later read, so no byte of a damaged or later record
// reaches the application. A read returns 0 only when the block read
// time-out passes.
//
// Thread-safety: one thread at a time, as the stack it sits in.
#ifndef CI_FLOWAES_CBC_U_H
#define CI_FLOWAES_CBC_U_H

#include <cstddef>
#include <cstdint>

#include "CI_FlowBlock_U.h"
#include "CI_FlowEncryptor_IF.h"

class CI_FlowAES_CBC_U : public CI_FlowBlock_U, public CI_FlowEncryptor_IF {
public:
    // Without keys; initializeKeys gives them.
    CI_FlowAES_CBC_U();
    // With the AES keys of both directions (16 bytes each) and optional
    // initial vectors; the record keys are derived from the AES keys.
    CI_FlowAES_CBC_U(unsigned char const* readKey, size_t readKeyLength,
                     unsigned char const* writeKey, size_t writeKeyLength,
                     unsigned char const* readIV, unsigned char const* writeIV);
    // A copy without keys.
    CI_FlowAES_CBC_U(CI_FlowAES_CBC_U const& other);
    ~CI_FlowAES_CBC_U() override;

    CI_Flow_U* clone() const override;
    CI_String className() const override;
    size_t read(char* buffer, size_t count) override;
    // True when a whole record, or decrypted data, is ready.
    dv_bool_t readableNow(CI_Time const& limit) const override;
    // Decrypts whole blocks in place, continuing the read chain.
    size_t recvBlocks(char* buffer, size_t bytes, size_t capacity) override;
    // Sends the blocks as records.
    void sendBlocks(char* buffer, size_t bytes, size_t capacity) override;

    KeyExchange getMinKX() const override;
    unsigned int getKeyBits() const override;
    void initializeKeys(Encryption encryption, dv_bool_t initiator,
                        CI_RedString_U const& keyBase) override;

    void resetKeys(unsigned char const* readKey, size_t readKeyLength,
                   unsigned char const* writeKey, size_t writeKeyLength,
                   unsigned char const* readIV, unsigned char const* writeIV);

    // Largest count of data blocks in one record.
    static size_t const maxRecordBlocks = 4096;
    // Bytes of a record number.
    static size_t const recordNumberBytes = 8;

private:
    // The keyed HMAC-SHA-256 contexts of the two directions.
    void setRecordKeys(unsigned char const* readMacKey, unsigned char const* writeMacKey);
    void dropRecordKeys();
    void tagOf(si_crypto_ctx const& keyed, char const* data, size_t length,
               unsigned char* tag) const;
    // The length of the whole record at the start of the input, or 0 while
    // it is still arriving.
    size_t wholeRecord();
    // Checks and decrypts the record of length bytes; its data becomes the
    // pending plain bytes.
    void openRecord(size_t length);
    // Reads what the flow below has by limit into the input area (false when
    // nothing came by then); the stream ending inside a record is an
    // authentication failure.
    dv_bool_t fill(CI_Time const& limit);
    [[noreturn]] void refuse(char const* operation);

    KeyInfo _decryptKey;
    KeyInfo _encryptKey;
    si_crypto_ctx _readMac = {};
    si_crypto_ctx _writeMac = {};
    dv_bool_t _macsValid = 0;
    uint64_t _readSeq = 0;
    uint64_t _writeSeq = 0;
    // Outgoing record: 8 bytes for the record number the tag covers, then
    // the record itself.
    char* _sendBuf = nullptr;
    size_t _sendBufSize = 0;
    // Incoming bytes; the record being read starts at _inStart, with at
    // least the 8 bytes of a record number before it that may be
    // overwritten.
    char* _in = nullptr;
    size_t _inStart = recordNumberBytes;
    size_t _inEnd = recordNumberBytes;
    // The header of the record at _inStart, once it arrived.
    dv_bool_t _headerRead = 0;
    size_t _headerBlocks = 0;
    // Decrypted data not yet handed up.
    size_t _plainAt = 0;
    size_t _plainEnd = 0;
    dv_bool_t _failed = 0;
};

#endif
