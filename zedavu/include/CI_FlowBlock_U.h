// CI_FlowBlock_U: carries a byte stream as 16-byte blocks, so that a block
// cipher can run over any stream.
//
// A block whose first byte is 0x00-0xEE or 0xFF is 16 data bytes; 0xF0-0xFE
// is a length block carrying 255 minus that byte (1 to 15) data bytes after
// it; 0xEF marks an out-of-band block that readers drop. The writer hands
// whole blocks to sendBlocks and the reader passes them through recvBlocks
// before unpacking, so that a subclass can transform them. Reads wait at
// most DV_BLOCK_READ_TIMEOUT seconds (when set) and then return 0.
//
// Thread-safety: the thread that owns the stack; setDeadman and the
// destructor take the stack lock.
#ifndef CI_FLOWBLOCK_U_H
#define CI_FLOWBLOCK_U_H

#include <cstddef>

#include "CI_Flow_U.h"

class CI_FlowBlock_U : public CI_Flow_U {
public:
    CI_FlowBlock_U();
    // Configuration only: no staging area, no carried bytes, no deadman.
    CI_FlowBlock_U(CI_FlowBlock_U const& other);
    ~CI_FlowBlock_U() override;

    CI_Flow_U* clone() const override;
    // At least 16 bytes of room; returns the data bytes, 0 after a time-out.
    size_t read(char* buffer, size_t count) override;
    void write(char const* bytes, size_t count) override;
    // True when a whole block can be read by the limit.
    dv_bool_t readableNow(CI_Time const& limit) const override;
    CI_String className() const override;
    size_t minBufsize() const override;
    void setDeadman(CI_Time const& deadman) override;
    // Sizes the staging area from the flow below.
    void reconfigure() override;

    // Whole blocks received (bytes, a multiple of 16) in a buffer of capacity
    // bytes; returns the block bytes now in the buffer.
    virtual size_t recvBlocks(char* buffer, size_t bytes, size_t capacity);
    // Whole blocks to send, in a staging area of capacity bytes.
    virtual void sendBlocks(char* buffer, size_t bytes, size_t capacity);

    // One out-of-band block of at most 15 data bytes into out (16 bytes).
    void fillOOB(char* out, char const* data, unsigned int length) const;
    static dv_bool_t isReserved(char c);
    static dv_bool_t isOOB(char c);
    static char encodeLength(int length);
    static int decodeLength(char c);

    // The read time-out from DV_BLOCK_READ_TIMEOUT; a new time owned by the
    // caller.
    static CI_Time* calculateBlockReadTimeout();
    // The one computed while the library loaded.
    static CI_Time const& blockReadTimeout();

protected:
    // Unpacks whole blocks in place: the data of full and length blocks,
    // gaps closed, out-of-band blocks dropped; returns the data bytes.
    static size_t unpackBlocks(char* buffer, size_t blockBytes);

    CI_Time* _deadman;
    char* _writeBuf;
    size_t _writeBufSize;
    mutable char _readBuf[16];
    mutable long _readBufChars;
};

#endif
