#include "WXNHTTPIOS.h"

WXNHTTPIOS::WXNHTTPIOS(WXNSocket* socket, bool deleteSocket, bool input)
    : _streambuf(new WXNHTTPStreamBuf(socket, deleteSocket, input))
{
}

WXNHTTPIOS::~WXNHTTPIOS()
{
    try {
        delete _streambuf;
    } catch (...) {
    }
    _streambuf = nullptr;
}
