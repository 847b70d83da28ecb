// tavra::writer::DocumentStream: the output stream over a DocumentBuffer in
// which a visitor builds its document: str() gives the text, writeTo sends
// it without copying it whole first.
#ifndef TAVRA_WRITER_DOCUMENTSTREAM_H
#define TAVRA_WRITER_DOCUMENTSTREAM_H

#include <cstddef>
#include <ostream>
#include <string>

#include "DocumentBuffer.h"

namespace tavra {
namespace writer {

class DocumentStream : public std::ostream {
public:
    DocumentStream();
    ~DocumentStream() override;

    std::size_t size() const { return buffer.size(); }
    std::string str() const { return buffer.str(); }
    void writeTo(std::ostream& out) const { buffer.writeTo(out); }
    // each(bytes, count) for each piece of the text, in order.
    template <class Each>
    void eachBlock(Each each) const
    {
        buffer.eachBlock(each);
    }
    // Bytes already written, read back or overwritten in place.
    std::string read(std::size_t at, std::size_t n) const { return buffer.read(at, n); }
    void read(std::size_t at, char* out, std::size_t n) const { buffer.read(at, out, n); }
    void overwrite(std::size_t at, const char* data, std::size_t n) { buffer.overwrite(at, data, n); }
    // Appends other's text, uncopied; other is left empty.
    void append(DocumentStream& other) { buffer.append(other.buffer); }
    // The buffer itself, for writers that append to it directly.
    DocumentBuffer& document() { return buffer; }

private:
    DocumentStream(const DocumentStream&) = delete;
    DocumentStream& operator=(const DocumentStream&) = delete;

    DocumentBuffer buffer;
};

}  // namespace writer
}  // namespace tavra

#endif
