#include "WXNFileSecureOStream.h"

WXNFileSecureOStream::WXNFileSecureOStream(const char* fileName, std::ios_base::openmode mode, int)
    : std::ostream(nullptr), _closeCalledAlready(false)
{
    rdbuf(&_fileSecureBuf);
    if (!_fileSecureBuf.openForWriting(fileName, mode | std::ios_base::out | std::ios_base::binary))
        setstate(std::ios_base::failbit);
}

WXNFileSecureOStream::~WXNFileSecureOStream()
{
    if (!_closeCalledAlready)
        _fileSecureBuf.close();
}

bool WXNFileSecureOStream::is_open() const
{
    return _fileSecureBuf.is_open();
}

void WXNFileSecureOStream::close()
{
    if (_fileSecureBuf.close())
        clear();
    else
        setstate(std::ios_base::failbit);
    _closeCalledAlready = true;
}
