#include "CIMXMLHeldBytes.h"

#include <cstring>
#include <mutex>

#include "CIMXMLStream.h"

namespace cimxmlpa {

namespace {

std::mutex poolLock;

std::vector<char*>& pool()
{
    static std::vector<char*>* chunks = new std::vector<char*>();
    return *chunks;
}

char* takeChunk()
{
    {
        std::lock_guard<std::mutex> lock(poolLock);
        if (!pool().empty()) {
            char* chunk = pool().back();
            pool().pop_back();
            return chunk;
        }
    }
    return new char[CIMXMLHeldBytes::CHUNK_SIZE];
}

void giveChunk(char* chunk)
{
    {
        std::lock_guard<std::mutex> lock(poolLock);
        if (pool().size() < CIMXMLHeldBytes::POOL_LIMIT) {
            pool().push_back(chunk);
            return;
        }
    }
    delete[] chunk;
}

}  // namespace

CIMXMLHeldBytes::CIMXMLHeldBytes() : _full(0) {}

CIMXMLHeldBytes::~CIMXMLHeldBytes()
{
    release();
}

uint64_t CIMXMLHeldBytes::size() const
{
    return _full + static_cast<uint64_t>(pptr() - pbase());
}

void CIMXMLHeldBytes::moveTo(CIMXMLStream& out)
{
    for (size_t i = 0; i < _chunks.size(); ++i) {
        const size_t used = i + 1 < _chunks.size() ? CHUNK_SIZE
                                                   : static_cast<size_t>(pptr() - pbase());
        out.append(_chunks[i], used);
    }
    release();
}

std::streamsize CIMXMLHeldBytes::xsputn(const char* text, std::streamsize length)
{
    std::streamsize done = 0;
    while (done < length) {
        if (pptr() == epptr())
            nextChunk();
        const std::streamsize room = epptr() - pptr();
        const std::streamsize part = length - done < room ? length - done : room;
        std::memcpy(pptr(), text + done, static_cast<size_t>(part));
        pbump(static_cast<int>(part));
        done += part;
    }
    return done;
}

CIMXMLHeldBytes::int_type CIMXMLHeldBytes::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    if (pptr() == epptr())
        nextChunk();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

void CIMXMLHeldBytes::nextChunk()
{
    // Only a full chunk is left behind.
    if (!_chunks.empty())
        _full += CHUNK_SIZE;
    char* chunk = takeChunk();
    try {
        _chunks.push_back(chunk);
    } catch (...) {
        giveChunk(chunk);
        throw;
    }
    setp(chunk, chunk + CHUNK_SIZE);
}

void CIMXMLHeldBytes::release()
{
    for (char* chunk : _chunks)
        giveChunk(chunk);
    _chunks.clear();
    _full = 0;
    setp(nullptr, nullptr);
}

}  // namespace cimxmlpa
