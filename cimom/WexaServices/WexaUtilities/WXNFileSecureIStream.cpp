#include "WXNFileSecureIStream.h"

#include "WXNSecureAllocator.h"

namespace {

const int BufferSize = 8192;

}  // namespace

WXNFileSecureIStream::WXNFileSecureIStream(const char* fileName, std::ios_base::openmode mode,
                                           int)
    : std::istream(nullptr), _fileSecureBuf(new WXNFileSecureBuf()), _bufferSize(BufferSize),
      _closeCalledAlready(false)
{
    init(fileName, mode);
}

WXNFileSecureIStream::WXNFileSecureIStream(const char* fileName,
                                           QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm,
                                           std::ios_base::openmode mode)
    : std::istream(nullptr), _fileSecureBuf(new WXNFileSecureBuf(algorithm)),
      _bufferSize(BufferSize), _closeCalledAlready(false)
{
    init(fileName, mode);
}

void WXNFileSecureIStream::init(const char* fileName, std::ios_base::openmode mode)
{
    rdbuf(_fileSecureBuf.get());
    // The file buffer takes an area only before it opens a file.
    _buffer.reset(new char[_bufferSize]());
    _fileSecureBuf->pubsetbuf(_buffer.get(), _bufferSize);
    if (_fileSecureBuf->openForReading(fileName, mode | std::ios_base::in) == nullptr)
        setstate(std::ios_base::failbit);
}

WXNFileSecureIStream::~WXNFileSecureIStream()
{
    if (!_closeCalledAlready)
        _fileSecureBuf->close();
    _fileSecureBuf.reset();
    wxnSecureWipe(_buffer.get(), static_cast<uint64_t>(_bufferSize));
}

bool WXNFileSecureIStream::is_open() const
{
    return _fileSecureBuf->is_open();
}

void WXNFileSecureIStream::close()
{
    if (_fileSecureBuf->close() != nullptr)
        clear();
    else
        setstate(std::ios_base::failbit);
    _closeCalledAlready = true;
}

void WXNFileSecureIStream::SetCipher(const char* key, const char* iv)
{
    _fileSecureBuf->SetCipher(key, iv);
}
