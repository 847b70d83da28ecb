// tavra::writer::DocumentBlockPool: the blocks of DocumentBuffer, kept for
// the next document when one is done. Memory first touched costs far more
// than memory used again, and a feed of thousands of instances fills
// hundreds of blocks; up to MAX_KEPT blocks stay in the pool, the others
// are freed.
//
// Thread-safety: take and give may be called from any thread.
#ifndef TAVRA_WRITER_DOCUMENTBLOCKPOOL_H
#define TAVRA_WRITER_DOCUMENTBLOCKPOOL_H

#include <cstddef>

namespace tavra {
namespace writer {

class DocumentBlockPool {
public:
    // As large as the HTTP stream's longest gathered run: a whole block
    // leaves from here in one send, not copied into the stream first.
    static constexpr std::size_t BLOCK_SIZE = 128 * 1024;
    // 32 MB: the largest documents are reused whole.
    static constexpr std::size_t MAX_KEPT = 256;

    // A block of BLOCK_SIZE bytes, owned by the caller until given back.
    static char* take();
    // Keeps the block for a later take, or frees it.
    static void give(char* block);
    static std::size_t kept();

private:
    DocumentBlockPool() = delete;
};

}  // namespace writer
}  // namespace tavra

#endif
