// CI_FlowAES_CBC_U: AES-128-CBC records with an HMAC-SHA-256 tag each.
#include "CI_FlowAES_CBC_U.h"

#include <cstdlib>
#include <cstring>

#include "CI_Exception.h"
#include "CI_FlowPhysical_U.h"
#include "CI_RedString_U.h"
#include "CI_Time.h"
#include "net/CI_SiteConstants.h"

namespace {

// Not BLOCK: inside the class that names a characteristic.
size_t const CIPHER_BLOCK = 16;
size_t const HEADER = 16;
size_t const TAG = 16;
size_t const SEQ_SLOT = CI_FlowAES_CBC_U::recordNumberBytes;
size_t const AES_KEY = 16;
size_t const MAC_KEY = 32;
size_t const MAX_RECORD = HEADER + CI_FlowAES_CBC_U::maxRecordBlocks * CIPHER_BLOCK + TAG;
// Room to read ahead of the record being read.
size_t const READ_AHEAD = 16384;
size_t const IN_CAPACITY = SEQ_SLOT + MAX_RECORD + READ_AHEAD;
unsigned int const KEY_BITS = 136;

// The record key of a flow built with AES keys alone, derived from them.
char const keyedMacLabel[] = "record key";

si_uchar8_t* u8(char* p)
{
    return reinterpret_cast<si_uchar8_t*>(p);
}
si_uchar8_t const* u8(char const* p)
{
    return reinterpret_cast<si_uchar8_t const*>(p);
}

void putBE(char* out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
}

uint64_t getBE(char const* in, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<unsigned char>(in[i]);
    return v;
}


dv_bool_t sameTag(unsigned char const* a, char const* b)
{
    unsigned char diff = 0;
    for (size_t i = 0; i < TAG; ++i)
        diff = static_cast<unsigned char>(diff | (a[i] ^ static_cast<unsigned char>(b[i])));
    return diff == 0;
}

// First 16 bytes of MD5 over label and key base.
dv_err_t md5Key(char const* label, size_t labelLength, CI_RedString_U const& keyBase,
                unsigned char* out)
{
    si_crypto_ctx c;
    std::memset(&c, 0, sizeof c);
    dv_err_t err = dv_si_crypto_init(&c, nullptr, 0, SI_CRYPTO_MD5, 0);
    if (err == 0)
        err = dv_si_crypto_updatehash(&c, u8(label), labelLength);
    if (err == 0)
        err = dv_si_crypto_updatehash(&c, u8(keyBase.data()), keyBase.length());
    if (err == 0)
        err = dv_si_crypto_finalizehash(&c, out);
    if (c.crypto != nullptr)
        dv_si_crypto_destroy(&c);
    return err;
}

// HMAC-SHA-256 under key of the label: a 32-byte record key.
dv_err_t macKey(unsigned char const* key, size_t keyLength, char const* label, size_t labelLength,
               unsigned char* out)
{
    si_crypto_ctx c;
    std::memset(&c, 0, sizeof c);
    dv_err_t err = dv_si_crypto_init(&c, key, keyLength, SI_CRYPTO_HMAC_SHA256, 0);
    if (err == 0)
        err = dv_si_crypto_hmac(&c, u8(label), labelLength, MAC_KEY, out);
    if (c.crypto != nullptr)
        dv_si_crypto_destroy(&c);
    return err;
}

}  // namespace

CI_FlowAES_CBC_U::CI_FlowAES_CBC_U() : CI_FlowBlock_U() {}

CI_FlowAES_CBC_U::CI_FlowAES_CBC_U(unsigned char const* readKey, size_t readKeyLength,
                                   unsigned char const* writeKey, size_t writeKeyLength,
                                   unsigned char const* readIV, unsigned char const* writeIV)
    : CI_FlowAES_CBC_U()
{
    setBits(ENCRYPTOR);
    resetKeys(readKey, readKeyLength, writeKey, writeKeyLength, readIV, writeIV);
}

CI_FlowAES_CBC_U::CI_FlowAES_CBC_U(CI_FlowAES_CBC_U const& other)
    : CI_FlowBlock_U(other), CI_FlowEncryptor_IF()
{
}

CI_FlowAES_CBC_U::~CI_FlowAES_CBC_U()
{
    dropRecordKeys();
    if (_sendBuf != nullptr)
        explicit_bzero(_sendBuf, _sendBufSize);
    std::free(_sendBuf);
    if (_in != nullptr) {
        explicit_bzero(_in, IN_CAPACITY);
        std::free(_in);
    }
}

CI_Flow_U* CI_FlowAES_CBC_U::clone() const
{
    return new CI_FlowAES_CBC_U(*this);
}

CI_String CI_FlowAES_CBC_U::className() const
{
    return CI_String("CI_FlowAES_CBC_U");
}

CI_FlowEncryptor_IF::KeyExchange CI_FlowAES_CBC_U::getMinKX() const
{
    return DH;
}

unsigned int CI_FlowAES_CBC_U::getKeyBits() const
{
    return KEY_BITS;
}

void CI_FlowAES_CBC_U::resetKeys(unsigned char const* readKey, size_t readKeyLength,
                                 unsigned char const* writeKey, size_t writeKeyLength,
                                 unsigned char const* readIV, unsigned char const* writeIV)
{
    _decryptKey.resetKeyInfo(SI_CRYPTO_AES, CIPHER_BLOCK, 0, readKey, readKeyLength, readIV);
    _encryptKey.resetKeyInfo(SI_CRYPTO_AES, CIPHER_BLOCK, 1, writeKey, writeKeyLength, writeIV);
    unsigned char readMac[MAC_KEY], writeMac[MAC_KEY];
    size_t const labelLength = sizeof keyedMacLabel - 1;
    dv_err_t err = macKey(readKey, readKeyLength, keyedMacLabel, labelLength, readMac);
    if (err == 0)
        err = macKey(writeKey, writeKeyLength, keyedMacLabel, labelLength, writeMac);
    if (err == 0)
        setRecordKeys(readMac, writeMac);
    explicit_bzero(readMac, sizeof readMac);
    explicit_bzero(writeMac, sizeof writeMac);
    if (err != 0) {
        CI_ExError e(__LINE__, CI_String(__FILE__), err);
        e.chain(CI_EWHILE, CI_String("KeyInfo constructor"));
        e.throwThis();
    }
    _readSeq = _writeSeq = 0;
}

void CI_FlowAES_CBC_U::initializeKeys(Encryption, dv_bool_t initiator, CI_RedString_U const& keyBase)
{
    if (keyBase.length() * 8 < KEY_BITS) {
        CI_ExErrorCI_EPROTO e(__LINE__, CI_String(__FILE__));
        raise(e, "initializeKeys");
    }
    unsigned char toAcceptor[AES_KEY], toInitiator[AES_KEY];
    unsigned char macToAcceptor[MAC_KEY], macToInitiator[MAC_KEY];
    unsigned char const* base = reinterpret_cast<unsigned char const*>(keyBase.data());
    namespace S = CI_SiteConstants;
    dv_err_t err = md5Key(S::INITIATOR_LABEL, S::INITIATOR_LABEL_LENGTH, keyBase, toAcceptor);
    if (err == 0)
        err = md5Key(S::ACCEPTOR_LABEL, S::ACCEPTOR_LABEL_LENGTH, keyBase, toInitiator);
    if (err == 0)
        err = macKey(base, keyBase.length(), S::INITIATOR_MAC_LABEL, S::MAC_LABEL_LENGTH,
                     macToAcceptor);
    if (err == 0)
        err = macKey(base, keyBase.length(), S::ACCEPTOR_MAC_LABEL, S::MAC_LABEL_LENGTH,
                     macToInitiator);
    auto wipeAll = [&] {
        explicit_bzero(toAcceptor, sizeof toAcceptor);
        explicit_bzero(toInitiator, sizeof toInitiator);
        explicit_bzero(macToAcceptor, sizeof macToAcceptor);
        explicit_bzero(macToInitiator, sizeof macToInitiator);
    };
    if (err != 0) {
        wipeAll();
        CI_ExError e(__LINE__, CI_String(__FILE__), err);
        raise(e, "initializeKeys");
    }
    try {
        if (initiator) {
            resetKeys(toInitiator, AES_KEY, toAcceptor, AES_KEY, nullptr, nullptr);
            setRecordKeys(macToInitiator, macToAcceptor);
        } else {
            resetKeys(toAcceptor, AES_KEY, toInitiator, AES_KEY, nullptr, nullptr);
            setRecordKeys(macToAcceptor, macToInitiator);
        }
    } catch (...) {
        wipeAll();
        throw;
    }
    wipeAll();
}

void CI_FlowAES_CBC_U::setRecordKeys(unsigned char const* readMacKey, unsigned char const* writeMacKey)
{
    dropRecordKeys();
    dv_err_t err = dv_si_crypto_init(&_readMac, readMacKey, MAC_KEY, SI_CRYPTO_HMAC_SHA256, 0);
    if (err == 0)
        err = dv_si_crypto_init(&_writeMac, writeMacKey, MAC_KEY, SI_CRYPTO_HMAC_SHA256, 0);
    if (err != 0) {
        dropRecordKeys();
        CI_ExError e(__LINE__, CI_String(__FILE__), err);
        e.chain(CI_EWHILE, CI_String("KeyInfo constructor"));
        e.throwThis();
    }
    _macsValid = 1;
}

void CI_FlowAES_CBC_U::dropRecordKeys()
{
    if (_readMac.crypto != nullptr)
        dv_si_crypto_destroy(&_readMac);
    if (_writeMac.crypto != nullptr)
        dv_si_crypto_destroy(&_writeMac);
    std::memset(&_readMac, 0, sizeof _readMac);
    std::memset(&_writeMac, 0, sizeof _writeMac);
    _macsValid = 0;
}

void CI_FlowAES_CBC_U::tagOf(si_crypto_ctx const& keyed, char const* data, size_t length,
                             unsigned char* tag) const
{
    // A keyed context makes one MAC: each record takes a copy.
    si_crypto_ctx c;
    std::memset(&c, 0, sizeof c);
    dv_err_t err = si_crypto_copy(&c, &keyed);
    if (err == 0)
        err = dv_si_crypto_hmac(&c, u8(data), length, TAG, tag);
    if (c.crypto != nullptr)
        dv_si_crypto_destroy(&c);
    if (err != 0) {
        CI_ExErrorCI_EPROTO e(__LINE__, CI_String(__FILE__));
        e.chain(err);
        raise(e, "AES record tag");
    }
}

void CI_FlowAES_CBC_U::sendBlocks(char* buffer, size_t bytes, size_t)
{
    if (!_encryptKey.ctxValid || !_macsValid)
        raiseNotSupported("AES sendBlocks", __LINE__, __FILE__);
    if (bytes == 0) {
        CI_Flow_U::write(buffer, 0);
        return;
    }
    size_t const maxData = maxRecordBlocks * CIPHER_BLOCK;
    size_t need = SEQ_SLOT + HEADER + (bytes < maxData ? bytes : maxData) + TAG;
    if (_sendBufSize < need) {
        char* grown = static_cast<char*>(std::malloc(need));
        if (grown == nullptr) {
            CI_ExFatal e(__LINE__, CI_String(__FILE__), ENOMEM);
            raise(e, "AES sendBlocks");
        }
        if (_sendBuf != nullptr)
        if (_sendBuf != nullptr)
            explicit_bzero(_sendBuf, _sendBufSize);
        std::free(_sendBuf);
        _sendBuf = grown;
        _sendBufSize = need;
    }
    while (bytes > 0) {
        size_t data = bytes < maxData ? bytes : maxData;
        char* p = _sendBuf;
        putBE(p, _writeSeq, 8);
        char* header = p + SEQ_SLOT;
        putBE(header, _writeSeq, 8);
        putBE(header + 8, data / CIPHER_BLOCK, 4);
        std::memset(header + 12, 0, 4);
        std::memcpy(header + HEADER, buffer, data);
        dv_err_t err = dv_si_crypto_cbc_encrypt(&_encryptKey.ctx, _encryptKey.IV, u8(header),
                                                u8(header), HEADER + data);
        if (err != 0) {
            CI_ExErrorCI_EPROTO e(__LINE__, CI_String(__FILE__));
            e.chain(err);
            raise(e, "AES sendBlocks");
        }
        unsigned char tag[TAG];
        tagOf(_writeMac, p, SEQ_SLOT + HEADER + data, tag);
        std::memcpy(header + HEADER + data, tag, TAG);
        ++_writeSeq;
        CI_Flow_U::write(header, HEADER + data + TAG);
        buffer += data;
        bytes -= data;
    }
}

size_t CI_FlowAES_CBC_U::recvBlocks(char* buffer, size_t bytes, size_t)
{
    dv_err_t err = dv_si_crypto_cbc_decrypt(&_decryptKey.ctx, _decryptKey.IV, u8(buffer),
                                            u8(buffer), bytes);
    if (err != 0) {
        CI_ExErrorCI_EPROTO e(__LINE__, CI_String(__FILE__));
        e.chain(err);
        raise(e, "AES recvBlocks");
    }
    return bytes;
}

void CI_FlowAES_CBC_U::refuse(char const* operation)
{
    _failed = 1;
    if (_in != nullptr)
        explicit_bzero(_in, IN_CAPACITY);
    _plainAt = _plainEnd = 0;
    _inStart = _inEnd = SEQ_SLOT;
    if (CI_FlowPhysical_U* physical = dynamic_cast<CI_FlowPhysical_U*>(find(PHYSICAL)))
        physical->close();
    CI_ExErrorCI_EPROTO e(__LINE__, CI_String(__FILE__));
    e.chain(CI_EGENERIC, CI_String("message authentication failed"));
    raise(e, operation);
}

size_t CI_FlowAES_CBC_U::wholeRecord()
{
    size_t have = _inEnd - _inStart;
    if (have < HEADER)
        return 0;
    char* record = _in + _inStart;
    if (!_headerRead) {
        // Only the count is read before the tag is checked: it says how
        // much to wait for.
        unsigned char chain[CIPHER_BLOCK];
        char header[HEADER];
        std::memcpy(chain, _decryptKey.IV, CIPHER_BLOCK);
        dv_err_t err = dv_si_crypto_cbc_decrypt(&_decryptKey.ctx, chain, u8(record), u8(header),
                                                HEADER);
        uint64_t blocks = getBE(header + 8, 4);
        explicit_bzero(header, sizeof header);
        if (err != 0) {
            CI_ExErrorCI_EPROTO e(__LINE__, CI_String(__FILE__));
            e.chain(err);
            raise(e, "AES recvBlocks");
        }
        if (blocks > maxRecordBlocks)
            refuse("read");
        _headerBlocks = static_cast<size_t>(blocks);
        _headerRead = 1;
    }
    size_t length = HEADER + _headerBlocks * CIPHER_BLOCK + TAG;
    return have >= length ? length : 0;
}

void CI_FlowAES_CBC_U::openRecord(size_t length)
{
    char* record = _in + _inStart;
    size_t cipher = length - TAG;
    // The bytes before the record were consumed: they take the number the
    // tag covers.
    putBE(record - SEQ_SLOT, _readSeq, 8);
    unsigned char tag[TAG];
    tagOf(_readMac, record - SEQ_SLOT, SEQ_SLOT + cipher, tag);
    if (!sameTag(tag, record + cipher))
        refuse("read");
    recvBlocks(record, cipher, cipher);
    if (getBE(record, 8) != _readSeq || getBE(record + 8, 4) != _headerBlocks ||
        getBE(record + 12, 4) != 0)
        refuse("read");
    ++_readSeq;
    size_t data = unpackBlocks(record + HEADER, cipher - HEADER);
    _plainAt = _inStart + HEADER;
    _plainEnd = _plainAt + data;
    _inStart += length;
    _headerRead = 0;
    // Nothing more is read while plain bytes are pending.
    if (_inStart == _inEnd)
        _inStart = _inEnd = SEQ_SLOT;
}

dv_bool_t CI_FlowAES_CBC_U::fill(CI_Time const& limit)
{
    if (_in == nullptr) {
        _in = static_cast<char*>(std::calloc(1, IN_CAPACITY));
        if (_in == nullptr) {
            CI_ExFatal e(__LINE__, CI_String(__FILE__), ENOMEM);
            raise(e, "read");
        }
    }
    if (_inStart + MAX_RECORD > IN_CAPACITY) {
        size_t have = _inEnd - _inStart;
        std::memmove(_in + SEQ_SLOT, _in + _inStart, have);
        _inStart = SEQ_SLOT;
        _inEnd = SEQ_SLOT + have;
    }
    try {
        if (!CI_Flow_U::readableNow(limit))
            return 0;
        _inEnd += CI_Flow_U::read(_in + _inEnd, IN_CAPACITY - _inEnd);
    } catch (CI_ExErrorCI_EFLOWCLOSED const&) {
        if (_inEnd > _inStart)
            refuse("read");
        throw;
    }
    return 1;
}

size_t CI_FlowAES_CBC_U::read(char* buffer, size_t count)
{
    if (_failed)
        refuse("read");
    if (count < CIPHER_BLOCK)
        raiseNotSupported("read", __LINE__, __FILE__);
    if (!_decryptKey.ctxValid || !_macsValid)
        raiseNotSupported("read", __LINE__, __FILE__);
    CI_AbsTime limit = _deadman->asAbsTime();
    CI_AbsTime timeout = blockReadTimeout().asAbsTime();
    if (timeout < limit)
        limit = timeout;
    for (;;) {
        if (_plainAt < _plainEnd) {
            size_t n = _plainEnd - _plainAt;
            if (n > count)
                n = count;
            std::memcpy(buffer, _in + _plainAt, n);
            _plainAt += n;
            return n;
        }
        size_t length = _in != nullptr ? wholeRecord() : 0;
        if (length > 0) {
            openRecord(length);
            continue;
        }
        if (!fill(limit)) {
            CI_ExWarning w(__LINE__, CI_String(__FILE__), CI_EGENERIC,
                           CI_String("Timeout exceeded for block read"));
            w.log(CI_Exception_::QUIET_Level);
            return 0;
        }
    }
}

dv_bool_t CI_FlowAES_CBC_U::readableNow(CI_Time const& limit) const
{
    if (_failed || _plainAt < _plainEnd)
        return 1;
    CI_FlowAES_CBC_U* self = const_cast<CI_FlowAES_CBC_U*>(this);
    CI_AbsTime until = limit.asAbsTime();
    for (;;) {
        if (_in != nullptr && self->wholeRecord() > 0)
            return 1;
        if (!self->fill(until))
            return 0;
    }
}
