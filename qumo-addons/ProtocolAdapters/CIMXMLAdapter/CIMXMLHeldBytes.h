// cimxmlpa::CIMXMLHeldBytes: a stream buffer that keeps the bytes of a reply
// held back until its operation has ended. The bytes go into chunks of a
// fixed size drawn from a pool the process keeps, so that holding a large
// reply neither grows one buffer (fresh memory at every growth, faulted in
// page by page, and copied) nor gives its memory back between replies.
// One thread at a time.
#ifndef CIMXMLPA_CIMXMLHELDBYTES_H
#define CIMXMLPA_CIMXMLHELDBYTES_H

#include <cstdint>
#include <streambuf>
#include <vector>

namespace cimxmlpa {

class CIMXMLStream;

class CIMXMLHeldBytes : public std::streambuf {
public:
    static const size_t CHUNK_SIZE = 1u << 20;
    // Chunks the pool keeps for later replies; more are freed.
    static const size_t POOL_LIMIT = 64;

    CIMXMLHeldBytes();
    // The chunks go back to the pool.
    ~CIMXMLHeldBytes() override;

    uint64_t size() const;
    // Appends everything held to out, in order, and empties the buffer.
    void moveTo(CIMXMLStream& out);

protected:
    std::streamsize xsputn(const char* text, std::streamsize length) override;
    int_type overflow(int_type c) override;

private:
    CIMXMLHeldBytes(const CIMXMLHeldBytes&) = delete;
    CIMXMLHeldBytes& operator=(const CIMXMLHeldBytes&) = delete;

    void nextChunk();
    void release();

    std::vector<char*> _chunks;
    uint64_t _full;  // bytes in every chunk but the last
};

}  // namespace cimxmlpa

#endif
