// CI_FlowBlock_U: 16-byte block framing.
#include "CI_FlowBlock_U.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "CI_Exception.h"
#include "CI_Lex.h"
#include "CI_Mutex.h"
#include "CI_Time.h"

namespace {

size_t const BLOCK_SIZE = 16;
unsigned char const OOB_MARK = 0xEF;
unsigned char const FIRST_LENGTH = 0xF0;  // a length block of 15 bytes

struct BlockTimeoutLoader {
    BlockTimeoutLoader() { (void)CI_FlowBlock_U::blockReadTimeout(); }
} blockTimeoutLoader;

}  // namespace

// Computed once while the library loads.
CI_Time const& CI_FlowBlock_U::blockReadTimeout()
{
    static CI_Time const* timeout = calculateBlockReadTimeout();
    return *timeout;
}

CI_Time* CI_FlowBlock_U::calculateBlockReadTimeout()
{
    char const* text = std::getenv("DV_BLOCK_READ_TIMEOUT");
    if (text != nullptr) {
        try {
            int32_t seconds = CI_Lex::int32(CI_String(text), 0, 10);
            if (seconds <= 0)
                seconds = 1;
            return new CI_RelTime(seconds, 0);
        } catch (CI_Exception const&) {
        }
    }
    return CI_Time::endOfTime().clone();
}

CI_FlowBlock_U::CI_FlowBlock_U()
    : CI_Flow_U(),
      _deadman(CI_Time::endOfTime().clone()),
      _writeBuf(nullptr),
      _writeBufSize(0),
      _readBuf(),
      _readBufChars(0)
{
    setBits(BLOCK);
}

CI_FlowBlock_U::CI_FlowBlock_U(CI_FlowBlock_U const& other)
    : CI_Flow_U(other),
      _deadman(CI_Time::endOfTime().clone()),
      _writeBuf(nullptr),
      _writeBufSize(0),
      _readBuf(),
      _readBufChars(0)
{
}

CI_FlowBlock_U::~CI_FlowBlock_U()
{
    CI_Locked_ g(topologyLock());
    delete _deadman;
    _deadman = nullptr;
    std::free(_writeBuf);
    _writeBuf = nullptr;
    _writeBufSize = 0;
}

CI_Flow_U* CI_FlowBlock_U::clone() const
{
    return new CI_FlowBlock_U(*this);
}

CI_String CI_FlowBlock_U::className() const
{
    return CI_String("CI_FlowBlock_U");
}

size_t CI_FlowBlock_U::minBufsize() const
{
    return BLOCK_SIZE;
}

dv_bool_t CI_FlowBlock_U::isReserved(char c)
{
    unsigned char b = static_cast<unsigned char>(c);
    return b >= OOB_MARK && b <= 0xFE;
}

dv_bool_t CI_FlowBlock_U::isOOB(char c)
{
    return static_cast<unsigned char>(c) == OOB_MARK;
}

char CI_FlowBlock_U::encodeLength(int length)
{
    return static_cast<char>(255 - length);
}

int CI_FlowBlock_U::decodeLength(char c)
{
    return isOOB(c) ? 0 : 255 - static_cast<unsigned char>(c);
}

void CI_FlowBlock_U::fillOOB(char* out, char const* data, unsigned int length) const
{
    if (length > BLOCK_SIZE - 1) {
        CI_ExErrorCI_EPROTO e(__LINE__, CI_String(__FILE__));
        raise(e, "fillOOB");
    }
    out[0] = static_cast<char>(OOB_MARK);
    std::memcpy(out + 1, data, length);
    std::memset(out + 1 + length, 0, BLOCK_SIZE - 1 - length);
}

void CI_FlowBlock_U::sendBlocks(char* buffer, size_t bytes, size_t)
{
    CI_Flow_U::write(buffer, bytes);
}

size_t CI_FlowBlock_U::recvBlocks(char*, size_t bytes, size_t)
{
    return bytes;
}

void CI_FlowBlock_U::write(char const* bytes, size_t count)
{
    if (_writeBuf == nullptr)
        raiseNotSupported("write", __LINE__, __FILE__);
    char* out = _writeBuf;
    char* const stop = _writeBuf + _writeBufSize;
    while (count >= BLOCK_SIZE) {
        if (isReserved(bytes[0])) {
            out[0] = static_cast<char>(FIRST_LENGTH);
            std::memcpy(out + 1, bytes, BLOCK_SIZE - 1);
            bytes += BLOCK_SIZE - 1;
            count -= BLOCK_SIZE - 1;
        } else {
            std::memcpy(out, bytes, BLOCK_SIZE);
            bytes += BLOCK_SIZE;
            count -= BLOCK_SIZE;
        }
        out += BLOCK_SIZE;
        if (out == stop) {
            sendBlocks(_writeBuf, _writeBufSize, _writeBufSize);
            out = _writeBuf;
        }
    }
    if (count > 0) {
        out[0] = encodeLength(static_cast<int>(count));
        std::memcpy(out + 1, bytes, count);
        std::memset(out + 1 + count, 0, BLOCK_SIZE - 1 - count);
        out += BLOCK_SIZE;
    }
    sendBlocks(_writeBuf, static_cast<size_t>(out - _writeBuf), _writeBufSize);
}

size_t CI_FlowBlock_U::read(char* buffer, size_t count)
{
    CI_AbsTime deadmanTime = _deadman->asAbsTime();
    if (count < BLOCK_SIZE)
        raiseNotSupported("read", __LINE__, __FILE__);
    size_t have = static_cast<size_t>(_readBufChars);
    std::memcpy(buffer, _readBuf, have);
    _readBufChars = 0;
    CI_AbsTime limit = deadmanTime;
    CI_AbsTime timeout = blockReadTimeout().asAbsTime();
    if (timeout < limit)
        limit = timeout;
    try {
        while (have < BLOCK_SIZE) {
            if (!CI_Flow_U::readableNow(limit)) {
                CI_ExWarning w(__LINE__, CI_String(__FILE__), CI_EGENERIC,
                               CI_String("Timeout exceeded for block read"));
                w.log(CI_Exception_::QUIET_Level);
                break;
            }
            have += CI_Flow_U::read(buffer + have, count - have);
        }
    } catch (...) {
        // Less than a block was taken: keep it for the next read.
        std::memcpy(_readBuf, buffer, have);
        _readBufChars = static_cast<long>(have);
        throw;
    }
    size_t whole = have - have % BLOCK_SIZE;
    _readBufChars = static_cast<long>(have - whole);
    std::memcpy(_readBuf, buffer + whole, have - whole);
    if (whole == 0)
        return 0;
    size_t blocks = recvBlocks(buffer, whole, count);
    if (blocks > count)
        blocks = count;
    blocks -= blocks % BLOCK_SIZE;
    return unpackBlocks(buffer, blocks);
}

size_t CI_FlowBlock_U::unpackBlocks(char* buffer, size_t blockBytes)
{
    size_t out = 0;
    for (size_t i = 0; i + BLOCK_SIZE <= blockBytes; i += BLOCK_SIZE) {
        char lead = buffer[i];
        if (isOOB(lead))
            continue;
        if (isReserved(lead)) {
            size_t n = static_cast<size_t>(decodeLength(lead));
            std::memmove(buffer + out, buffer + i + 1, n);
            out += n;
        } else {
            std::memmove(buffer + out, buffer + i, BLOCK_SIZE);
            out += BLOCK_SIZE;
        }
    }
    return out;
}

dv_bool_t CI_FlowBlock_U::readableNow(CI_Time const& limit) const
{
    CI_AbsTime until = limit.asAbsTime();
    while (_readBufChars <= static_cast<long>(BLOCK_SIZE - 2)) {
        if (!CI_Flow_U::readableNow(until))
            return 0;
        size_t room = BLOCK_SIZE - 1 - static_cast<size_t>(_readBufChars);
        _readBufChars += static_cast<long>(
            const_cast<CI_FlowBlock_U*>(this)->CI_Flow_U::read(_readBuf + _readBufChars, room));
    }
    return CI_Flow_U::readableNow(until);
}

void CI_FlowBlock_U::setDeadman(CI_Time const& deadman)
{
    CI_Time* fresh = deadman.clone();
    {
        CI_Locked_ g(topologyLock());
        delete _deadman;
        _deadman = fresh;
    }
    CI_Flow_U::setDeadman(deadman);
}

void CI_FlowBlock_U::reconfigure()
{
    if (_downstream == nullptr)
        return;
    size_t blocks = (_downstream->bufsize() + BLOCK_SIZE - 1) / BLOCK_SIZE;
    if (_downstream->minBufsize() != 1) {
        CI_ExFatal e(__LINE__, CI_String(__FILE__), CI_ENOTSUP);
        raise(e, "reconfigure");
    }
    blocks = blocks + blocks / BLOCK_SIZE + 4;
    char* grown = static_cast<char*>(std::realloc(_writeBuf, blocks * BLOCK_SIZE));
    if (grown == nullptr) {
        CI_ExFatal e(__LINE__, CI_String(__FILE__), ENOMEM);
        raise(e, "reconfigure");
    }
    _writeBuf = grown;
    _writeBufSize = blocks * BLOCK_SIZE;
    CI_Time* fresh = CI_Flow_U::getDeadman()->clone();
    CI_Locked_ g(topologyLock());
    delete _deadman;
    _deadman = fresh;
}
