// tavra::writer::DocumentBuffer: the stream buffer a REST document is built
// in before it is sent. The text is kept in blocks of BLOCK_SIZE bytes that
// never move, so a document of many megabytes grows without being copied
// over again at each growth; writeTo hands the blocks on in order. The
// blocks come from and go back to DocumentBlockPool.
//
// Output only: the put position (tellp) is the size; there is no get area
// and no seeking.
#ifndef TAVRA_WRITER_DOCUMENTBUFFER_H
#define TAVRA_WRITER_DOCUMENTBUFFER_H

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "DocumentBlockPool.h"

namespace tavra {
namespace writer {

class DocumentBuffer : public std::streambuf {
public:
    static constexpr std::size_t BLOCK_SIZE = DocumentBlockPool::BLOCK_SIZE;

    DocumentBuffer();
    ~DocumentBuffer() override;

    std::size_t size() const;
    std::string str() const;
    void writeTo(std::ostream& out) const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir way, std::ios_base::openmode which) override;

private:
    DocumentBuffer(const DocumentBuffer&) = delete;
    DocumentBuffer& operator=(const DocumentBuffer&) = delete;

    void addBlock();

    std::vector<char*> blocks;
};

}  // namespace writer
}  // namespace tavra

#endif
