#include "WXNFileSecureIStream.h"

WXNFileSecureIStream::WXNFileSecureIStream(const char* fileName, std::ios_base::openmode mode, int)
    : std::istream(nullptr), _closeCalledAlready(false)
{
    rdbuf(&_fileSecureBuf);
    if (!_fileSecureBuf.openForReading(fileName, mode | std::ios_base::in | std::ios_base::binary))
        setstate(std::ios_base::failbit);
}

WXNFileSecureIStream::~WXNFileSecureIStream()
{
    if (!_closeCalledAlready)
        _fileSecureBuf.close();
}

bool WXNFileSecureIStream::is_open() const
{
    return _fileSecureBuf.is_open();
}

void WXNFileSecureIStream::close()
{
    if (_fileSecureBuf.close())
        clear();
    else
        setstate(std::ios_base::failbit);
    _closeCalledAlready = true;
}
