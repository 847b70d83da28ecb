#include "DocumentBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tavra {
namespace writer {

DocumentBuffer::DocumentBuffer() {}

DocumentBuffer::~DocumentBuffer()
{
    for (std::size_t i = firstKept; i < blocks.size(); ++i)
        DocumentBlockPool::give(blocks[i]);
}

void DocumentBuffer::releaseFirst(std::size_t count)
{
    for (; firstKept < count; ++firstKept) {
        DocumentBlockPool::give(blocks[firstKept]);
        blocks[firstKept] = nullptr;
    }
}

std::size_t DocumentBuffer::used(std::size_t i) const
{
    return i + 1 < blocks.size() ? lengths[i] : static_cast<std::size_t>(pptr() - pbase());
}

std::size_t DocumentBuffer::size() const
{
    if (blocks.empty())
        return 0;
    return starts.back() + used(blocks.size() - 1);
}

std::string DocumentBuffer::str() const
{
    std::string text;
    text.reserve(size() - released());
    for (std::size_t i = firstKept; i < blocks.size(); ++i)
        text.append(blocks[i], used(i));
    return text;
}

void DocumentBuffer::writeTo(std::ostream& out) const
{
    for (std::size_t i = firstKept; i < blocks.size() && out; ++i) {
        if (used(i) != 0)
            out.write(blocks[i], static_cast<std::streamsize>(used(i)));
    }
}

std::size_t DocumentBuffer::blockAt(std::size_t at) const
{
    // The last block starting at or before at; of blocks starting at one
    // offset (empty ones), the last.
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
}

std::string DocumentBuffer::read(std::size_t at, std::size_t n) const
{
    std::string text(n, '\0');
    read(at, &text[0], n);
    return text;
}

template <class Copy>
void DocumentBuffer::eachPiece(std::size_t at, std::size_t n, const char* where, Copy copy) const
{
    if (at > size() || n > size() - at || (n != 0 && at < released()))
        throw std::out_of_range(where);
    std::size_t done = 0;
    for (std::size_t i = n == 0 ? 0 : blockAt(at); done < n; ++i) {
        const std::size_t offset = at - starts[i];
        if (offset >= used(i))
            continue;
        const std::size_t part = std::min(n - done, used(i) - offset);
        copy(blocks[i] + offset, done, part);
        at += part;
        done += part;
    }
}

void DocumentBuffer::read(std::size_t at, char* out, std::size_t n) const
{
    eachPiece(at, n, "DocumentBuffer::read",
              [out](const char* piece, std::size_t done, std::size_t part) { std::memcpy(out + done, piece, part); });
}

void DocumentBuffer::overwrite(std::size_t at, const char* data, std::size_t n)
{
    eachPiece(at, n, "DocumentBuffer::overwrite",
              [data](char* piece, std::size_t done, std::size_t part) { std::memcpy(piece, data + done, part); });
}

void DocumentBuffer::closeLast()
{
    if (!blocks.empty())
        lengths.push_back(static_cast<std::size_t>(pptr() - pbase()));
}

void DocumentBuffer::append(DocumentBuffer& other)
{
    if (&other == this || other.blocks.empty())
        return;
    const std::size_t otherLast = other.used(other.blocks.size() - 1);
    // Room for every slot first, so that a failing growth loses no block.
    blocks.reserve(blocks.size() + other.blocks.size());
    starts.reserve(starts.size() + other.blocks.size());
    lengths.reserve(lengths.size() + other.blocks.size() + 1);
    std::size_t offset = size();
    closeLast();
    for (std::size_t i = 0; i < other.blocks.size(); ++i) {
        blocks.push_back(other.blocks[i]);
        starts.push_back(offset);
        if (i + 1 < other.blocks.size()) {
            lengths.push_back(other.lengths[i]);
            offset += other.lengths[i];
        }
    }
    char* last = blocks.back();
    setp(last, last + BLOCK_SIZE);
    pbump(static_cast<int>(otherLast));
    other.blocks.clear();
    other.starts.clear();
    other.lengths.clear();
    other.setp(nullptr, nullptr);
}

void DocumentBuffer::addBlock()
{
    if (blockListener != nullptr && !blocks.empty())
        blockListener->blockFilled();
    // The slots first, so that a failing growth loses no block.
    const std::size_t offset = size();
    blocks.reserve(blocks.size() + 1);
    starts.reserve(starts.size() + 1);
    lengths.reserve(lengths.size() + 1);
    char* start = DocumentBlockPool::take();
    closeLast();
    blocks.push_back(start);
    starts.push_back(offset);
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
    // Most pieces are a few bytes and fit where the block stands.
    if (n <= epptr() - pptr()) {
        if (n > 0) {
            std::memcpy(pptr(), s, static_cast<std::size_t>(n));
            pbump(static_cast<int>(n));
        }
        return n;
    }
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
