#include "DocumentBuffer.h"

#include <cstring>

namespace tavra {
namespace writer {

DocumentBuffer::DocumentBuffer() {}

DocumentBuffer::~DocumentBuffer()
{
    for (char* block : blocks)
        DocumentBlockPool::give(block);
}

std::size_t DocumentBuffer::size() const
{
    if (blocks.empty())
        return 0;
    return (blocks.size() - 1) * BLOCK_SIZE + static_cast<std::size_t>(pptr() - pbase());
}

std::string DocumentBuffer::str() const
{
    std::string text;
    text.reserve(size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        text.append(blocks[i], i + 1 < blocks.size() ? BLOCK_SIZE : static_cast<std::size_t>(pptr() - pbase()));
    return text;
}

void DocumentBuffer::writeTo(std::ostream& out) const
{
    for (std::size_t i = 0; i < blocks.size() && out; ++i) {
        const std::size_t length = i + 1 < blocks.size() ? BLOCK_SIZE : static_cast<std::size_t>(pptr() - pbase());
        out.write(blocks[i], static_cast<std::streamsize>(length));
    }
}

void DocumentBuffer::addBlock()
{
    // The slot first, so that a failing growth loses no block.
    blocks.push_back(nullptr);
    try {
        blocks.back() = DocumentBlockPool::take();
    } catch (...) {
        blocks.pop_back();
        throw;
    }
    char* start = blocks.back();
    setp(start, start + BLOCK_SIZE);
}

DocumentBuffer::int_type DocumentBuffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    if (pptr() == epptr())
        addBlock();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize DocumentBuffer::xsputn(const char* s, std::streamsize n)
{
    std::streamsize written = 0;
    while (written < n) {
        if (pptr() == epptr())
            addBlock();
        const std::streamsize room = epptr() - pptr();
        const std::streamsize part = n - written < room ? n - written : room;
        std::memcpy(pptr(), s + written, static_cast<std::size_t>(part));
        // pbump takes an int: a part is at most one block.
        pbump(static_cast<int>(part));
        written += part;
    }
    return written;
}

DocumentBuffer::pos_type DocumentBuffer::seekoff(off_type off, std::ios_base::seekdir way,
                                                 std::ios_base::openmode which)
{
    if (off == 0 && way == std::ios_base::cur && (which & std::ios_base::out))
        return pos_type(static_cast<off_type>(size()));
    return pos_type(off_type(-1));
}

}  // namespace writer
}  // namespace tavra
