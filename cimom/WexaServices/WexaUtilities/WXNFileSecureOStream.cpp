#include "WXNFileSecureOStream.h"

#include <cstring>

#include "WXNSecureAllocator.h"

namespace {

const int BufferSize = 8192;

}  // namespace

WXNFileSecureOStream::WXNFileSecureOStream(const char* fileName, std::ios_base::openmode mode,
                                           int)
    : std::ostream(nullptr), _fileSecureBuf(new WXNFileSecureBuf()), _bufferSize(BufferSize),
      _closeCalledAlready(false)
{
    init(fileName, mode);
}

WXNFileSecureOStream::WXNFileSecureOStream(const char* fileName,
                                           QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm,
                                           std::ios_base::openmode mode)
    : std::ostream(nullptr), _fileSecureBuf(new WXNFileSecureBuf(algorithm)),
      _bufferSize(BufferSize), _closeCalledAlready(false)
{
    init(fileName, mode);
}

void WXNFileSecureOStream::init(const char* fileName, std::ios_base::openmode mode)
{
    rdbuf(_fileSecureBuf.get());
    // The file buffer takes an area only before it opens a file.
    _buffer.reset(new char[_bufferSize]());
    _fileSecureBuf->pubsetbuf(_buffer.get(), _bufferSize);
    if (_fileSecureBuf->openForWriting(fileName, mode | std::ios_base::out) == nullptr)
        setstate(std::ios_base::failbit);
}

WXNFileSecureOStream::~WXNFileSecureOStream()
{
    if (!_closeCalledAlready)
        _fileSecureBuf->close();
    _fileSecureBuf.reset();
    wxnSecureWipe(_buffer.get(), static_cast<uint64_t>(_bufferSize));
}

bool WXNFileSecureOStream::is_open() const
{
    return _fileSecureBuf->is_open();
}

void WXNFileSecureOStream::close()
{
    const bool synced = _fileSecureBuf->pubsync() == 0;
    if (_fileSecureBuf->close() != nullptr && synced)
        clear();
    else
        setstate(std::ios_base::failbit);
    _closeCalledAlready = true;
}

void WXNFileSecureOStream::SetCipher(const char* key, const char* iv)
{
    _fileSecureBuf->SetCipher(key, iv);
}
