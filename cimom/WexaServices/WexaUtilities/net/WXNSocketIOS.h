// WXNSocketIOS: the standard stream base of the socket input stream; it
// creates and owns the WXNSocketStreamBuf over a socket it does not own.
// Its destructor syncs and deletes the buffer and swallows every failure.
#ifndef WXN_SOCKET_IOS_H
#define WXN_SOCKET_IOS_H

#include <ios>

class WXNSocket;
class WXNSocketStreamBuf;

class WXNSocketIOS : virtual public std::ios {
public:
    explicit WXNSocketIOS(WXNSocket* sock);
    virtual ~WXNSocketIOS();

protected:
    // Without a buffer of its own (streams that bring their own buffer).
    WXNSocketIOS();

    WXNSocketStreamBuf* _streambuf;

private:
    WXNSocketIOS(const WXNSocketIOS&) = delete;
    WXNSocketIOS& operator=(const WXNSocketIOS&) = delete;
};

#endif
