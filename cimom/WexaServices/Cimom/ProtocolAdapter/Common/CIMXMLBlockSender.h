// cimxmlpa::CIMXMLBlockSender: hands the full blocks of one reply body to
// the connection's stream buffer from a thread of its own, so that the
// writer formats the next block while the last one is being sent. A ring of
// a few blocks bounds the memory: the writer fills one while the thread
// sends the others in order, and the writer waits only when all are queued.
//
// A failure of the target (what its sputn throws, or a short write) ends the
// sending: the blocks still queued are dropped and every later submit() or
// drain() throws that same failure on the writer's thread. When no thread
// can be started, or the sender is made to send from the writer's thread,
// submit() sends on the caller's thread.
//
// Sending threads are kept for later replies: a sender takes one that waits
// (or starts one) and gives it back when it is done.
//
// Ownership: the sender owns its blocks; the target is borrowed and must
// outlive it. The destructor lets the thread send what is queued and returns
// once the thread is done with the sender. submit(), drain(), sendLast(),
// block(), enlargeBlock() and the destructor belong to one writer thread;
// the target is used only by the sender's thread until drain() returns, then
// by the writer again.
#ifndef CIMXMLPA_CIMXMLBLOCKSENDER_H
#define CIMXMLPA_CIMXMLBLOCKSENDER_H

#include <cstddef>
#include <memory>
#include <streambuf>
#include <vector>

namespace cimxmlpa {

class CIMXMLBlockSender {
public:
    static const size_t DEFAULT_BLOCKS = 3;

    // Who hands the blocks to the target. Every hand-over to a thread costs
    // a wake-up and two task switches, which a reply that rarely reaches
    // its second large block (a pulled batch of paths) never earns back; it
    // sends its blocks itself, in the same runs. A batch of a thousand
    // instances is long enough: sending it from the writer's thread made
    // a whole pulled enumeration 6-10% slower.
    //
    // WhenFree takes a thread only while a processor is free for it. Every
    // sender claims processors of those the process may run on while it
    // lives: two when a thread of its own sends, one when the writer does;
    // a WhenFree sender takes a thread when its two claims fit, else the
    // writer sends. Where every processor is busy with replies, a thread
    // overlaps nothing: it only adds wake-ups, and each block is written on
    // one processor and read on another, out of the cache of neither.
    enum class Sending { OwnThread, WritersThread, WhenFree };

    // A block of a reply body. Large ones are mapped from the system; a
    // released one waits in a small process-wide pool for the next reply
    // (mapping and unmapping per reply flushes the TLBs of every thread);
    // when the pool is full its oldest blocks go back to the system.
    struct BlockRelease {
        size_t mapped = 0;  // 0: taken with new[]
        void operator()(char* block) const;
    };
    typedef std::unique_ptr<char[], BlockRelease> Block;
    static Block newBlock(size_t size);
    // At most this many bytes of released blocks wait in the pool.
    static const size_t POOLED_BYTES = 4u << 20;
    // Bytes of released blocks waiting in the pool now.
    static size_t pooledBytes();

    // writerBlock (writerBlockSize bytes) becomes the writer's first block;
    // the others have blockSize bytes, blocks counting the writer's (sent
    // from the writer's thread, the writer's block is the only one).
    CIMXMLBlockSender(std::streambuf& target, Block writerBlock, size_t writerBlockSize,
                      size_t blockSize, size_t blocks = DEFAULT_BLOCKS,
                      Sending sending = Sending::OwnThread);
    ~CIMXMLBlockSender();

    // The block the writer fills and its size.
    char* block() const { return _slots[_writerSlot].get(); }
    size_t blockSize() const { return _sizes[_writerSlot]; }
    // Gives the writer an empty block of at least size bytes instead of its
    // own (what it held is dropped).
    void enlargeBlock(size_t size);
    // True when a thread other than the writer's sends.
    bool threaded() const { return _thread != nullptr; }
    // The processors claimed by the senders alive now.
    static size_t claimedProcessors();

    // Queues the first length bytes of the writer's block and makes the next
    // free one the writer's (waiting for one when all are queued). Throws the
    // target's failure; the writer's block stays its own then.
    void submit(size_t length);
    // Returns once the target has taken everything queued; throws the
    // target's failure.
    void drain();
    // drain(), then the first length bytes of the writer's block go to the
    // target from the caller's thread (the last block of a reply, with no
    // hand-over to wait for); the block stays the writer's.
    void sendLast(size_t length);

private:
    class Thread;

    CIMXMLBlockSender(const CIMXMLBlockSender&) = delete;
    CIMXMLBlockSender& operator=(const CIMXMLBlockSender&) = delete;

    void send(size_t slot);

    std::streambuf& _target;
    std::vector<Block> _slots;
    std::vector<size_t> _sizes;
    std::vector<size_t> _lengths;
    // Writer only.
    size_t _writerSlot;

    // The processors this sender claims, given back with it (also when
    // the constructor fails).
    struct Claim {
        size_t count = 0;
        ~Claim();
    };
    Claim _claim;

    // The sending thread while the sender has it (the ring's order, the
    // hand-over's lock and the failure are kept there); null: the writer
    // sends.
    Thread* _thread;
};

}  // namespace cimxmlpa

#endif
