#include "WXNSocketOStream.h"

WXNSocketOStream::WXNSocketOStream(WXNSocket* sock)
    : std::ostream(nullptr), _streambuf(new WXNSocketStreamBuf(sock))
{
    rdbuf(_streambuf);
}

WXNSocketOStream::~WXNSocketOStream()
{
    _streambuf->syncLogged();
    _streambuf->close();
    delete _streambuf;
}
