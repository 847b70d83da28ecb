// tavra::writer::DocumentBuffer: the stream buffer a REST document is built
// in before it is sent. The text is kept in blocks of BLOCK_SIZE bytes that
// never move, so a document of many megabytes grows without being copied
// over again at each growth; writeTo hands the blocks on in order. The
// blocks come from and go back to DocumentBlockPool.
//
// Output only: the put position (tellp) is the size; there is no get area
// and no seeking. Bytes already written may be read back and overwritten in
// place by their offset (a text filled in once it is known), and another
// buffer's text may be appended by taking over its blocks, uncopied (a
// block then holds less than BLOCK_SIZE bytes).
//
// A document sent while it is still being written hands its full blocks on
// (releaseBefore) as a listener told of each full block asks: their bytes
// are then gone, and reading, overwriting or handing on any of them again
// is refused; size() still counts them.
#ifndef TAVRA_WRITER_DOCUMENTBUFFER_H
#define TAVRA_WRITER_DOCUMENTBUFFER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <sys/uio.h>
#include <string>
#include <vector>

#include "DocumentBlockPool.h"

namespace tavra {
namespace writer {

class DocumentBuffer : public std::streambuf {
public:
    static constexpr std::size_t BLOCK_SIZE = DocumentBlockPool::BLOCK_SIZE;

    // Told when a block is full, before the next one is begun. It must not
    // throw: it is called from inside any write.
    class BlockListener {
    public:
        virtual void blockFilled() noexcept = 0;

    protected:
        ~BlockListener() = default;
    };

    DocumentBuffer();
    ~DocumentBuffer() override;

    std::size_t size() const;
    std::string str() const;
    void writeTo(std::ostream& out) const;
    // Calls each(bytes, count) for the text of every block that holds any,
    // in order: the pieces writeTo writes.
    template <class Each>
    void eachBlock(Each each) const
    {
        for (std::size_t i = firstKept; i < blocks.size(); ++i) {
            if (used(i) != 0)
                each(static_cast<const char*>(blocks[i]), used(i));
        }
    }
    // The n bytes at offset at, which must lie within the size.
    std::string read(std::size_t at, std::size_t n) const;
    void read(std::size_t at, char* out, std::size_t n) const;
    void overwrite(std::size_t at, const char* data, std::size_t n);
    // Appends other's text by taking over its blocks; other is left empty.
    void append(DocumentBuffer& other);
    // Null: none.
    void setListener(BlockListener* listener) { blockListener = listener; }
    // Calls send(runs, count) with the text of the blocks that lie wholly
    // before offset before and were not released yet (none: no call), the
    // block being written excepted, and then gives those blocks back to the
    // pool, whether send returns or throws.
    template <class Send>
    void releaseBefore(std::size_t before, Send send);
    // The bytes of the released blocks, which are the first ones.
    std::size_t released() const { return firstKept < starts.size() ? starts[firstKept] : size(); }
    // Appends n bytes: what a writer that knows its stream is a document
    // calls for each of the many small pieces of an entry, with no virtual
    // call while the block has room.
    void put(const char* s, std::size_t n)
    {
        if (n <= static_cast<std::size_t>(epptr() - pptr())) {
            copySmall(pptr(), s, n);
            pbump(static_cast<int>(n));
            return;
        }
        xsputn(s, static_cast<std::streamsize>(n));
    }
    // n blanks (indentation).
    void putBlanks(std::size_t n)
    {
        if (n == 0)
            return;
        if (n > static_cast<std::size_t>(epptr() - pptr())) {
            for (; n > 0; --n)
                put(' ');
            return;
        }
        char* const out = pptr();
        if (n <= 64 && 64 <= static_cast<std::size_t>(epptr() - out)) {
            // Always 64 blanks, a fixed size the compiler writes in a few
            // wide stores (a count it does not know becomes a string
            // instruction that costs more to start than the blanks).
            blankWords(out);
        } else {
            std::memset(out, ' ', n);
        }
        pbump(static_cast<int>(n));
    }
    void put(char c)
    {
        if (pptr() == epptr()) {
            overflow(traits_type::to_int_type(c));
            return;
        }
        *pptr() = c;
        pbump(1);
    }
    // Where the next n bytes go when the block being written has room for
    // them, else null (then put them). A writer that knows how long a line
    // is at most writes it there through a pointer of its own, without the
    // checks and the reloads of a put per piece, and then commits it.
    char* room(std::size_t n)
    {
        return n <= static_cast<std::size_t>(epptr() - pptr()) ? pptr() : nullptr;
    }
    // The bytes from where room pointed up to end are the document's.
    void commit(char* end) { pbump(static_cast<int>(end - pptr())); }
    // memcpy, with the few bytes most pieces are moved in two overlapping
    // words instead of a call; to + n.
    static char* copy(char* to, const char* from, std::size_t n)
    {
        copySmall(to, from, n);
        return to + n;
    }
    // Writes 64 blanks at out, for indentation of at most as many; those
    // past it are written over later.
    static void blankWords(char* out)
    {
        const std::uint64_t blanks = 0x2020202020202020ull;
        for (std::size_t i = 0; i < 64; i += 8)
            std::memcpy(out + i, &blanks, 8);
    }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir way, std::ios_base::openmode which) override;

private:
    DocumentBuffer(const DocumentBuffer&) = delete;

    // memcpy, with the few bytes most pieces are moved in two overlapping
    // words instead of a call, and those of the up to 64 an entry's
    // markup and names take in two or four overlapping sixteen-byte moves.
    static void copySmall(char* to, const char* from, std::size_t n)
    {
        if (n > 16 && n <= 64) {
            struct Sixteen {
                char bytes[16];
            };
            Sixteen head;
            Sixteen tail;
            std::memcpy(&head, from, 16);
            std::memcpy(&tail, from + n - 16, 16);
            if (n > 32) {
                Sixteen second;
                Sixteen third;
                std::memcpy(&second, from + 16, 16);
                std::memcpy(&third, from + n - 32, 16);
                std::memcpy(to + 16, &second, 16);
                std::memcpy(to + n - 32, &third, 16);
            }
            std::memcpy(to, &head, 16);
            std::memcpy(to + n - 16, &tail, 16);
        } else if (n >= 8 && n <= 16) {
            std::uint64_t head;
            std::uint64_t tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + n - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + n - 8, &tail, 8);
        } else if (n >= 4 && n < 8) {
            std::uint32_t head;
            std::uint32_t tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + n - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + n - 4, &tail, 4);
        } else if (n < 4) {
            for (std::size_t i = 0; i < n; ++i)
                to[i] = from[i];
        } else {
            std::memcpy(to, from, n);
        }
    }
    DocumentBuffer& operator=(const DocumentBuffer&) = delete;

    void addBlock();
    // Bytes block i holds; the last one is being written.
    std::size_t used(std::size_t i) const;
    // The block holding offset at, which lies within the size.
    std::size_t blockAt(std::size_t at) const;
    // Calls copy(block bytes, bytes done so far, count) for each block's
    // share of the n bytes at offset at; where names the out_of_range
    // thrown when they do not lie within the size.
    template <class Copy>
    void eachPiece(std::size_t at, std::size_t n, const char* where, Copy copy) const;
    // Closes the block being written at what it holds.
    void closeLast();

    // Gives the blocks before block count back to the pool; released
    // blocks (the first firstKept ones) are null here.
    void releaseFirst(std::size_t count);

    std::vector<char*> blocks;
    // Of every block: its first byte's offset; of every block but the last:
    // the bytes it holds.
    std::vector<std::size_t> starts;
    std::vector<std::size_t> lengths;
    std::size_t firstKept = 0;
    BlockListener* blockListener = nullptr;
};

template <class Send>
void DocumentBuffer::releaseBefore(std::size_t before, Send send)
{
    std::size_t end = firstKept;
    while (end + 1 < blocks.size() && starts[end] + lengths[end] <= before)
        ++end;
    if (end == firstKept)
        return;
    struct iovec runs[64];
    // Given back however send leaves: after a throw, the bytes are given up.
    struct Release {
        DocumentBuffer& buffer;
        std::size_t to;
        ~Release() { buffer.releaseFirst(to); }
    } release{*this, end};
    for (std::size_t from = firstKept; from < end;) {
        std::size_t count = 0;
        for (std::size_t i = from; i < end && count < sizeof runs / sizeof runs[0]; ++i, ++count) {
            runs[count].iov_base = blocks[i];
            runs[count].iov_len = lengths[i];
        }
        const std::size_t next = from + count;
        send(static_cast<const struct iovec*>(runs), count);
        from = next;
    }
}

}  // namespace writer
}  // namespace tavra

#endif
