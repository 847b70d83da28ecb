#include "WXNSocketIOS.h"

#include "WXNSocketStreamBuf.h"

WXNSocketIOS::WXNSocketIOS(WXNSocket* sock) : _streambuf(new WXNSocketStreamBuf(sock))
{
    init(_streambuf);
}

WXNSocketIOS::WXNSocketIOS() : _streambuf(nullptr) {}

WXNSocketIOS::~WXNSocketIOS()
{
    try {
        if (_streambuf != nullptr) {
            _streambuf->pubsync();
        }
    } catch (...) {
        // Destroying an input stream only drops unread bytes; nothing to report.
    }
    delete _streambuf;
}
