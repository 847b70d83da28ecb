#include "PersistentConnection.h"

#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPServerListener.h"

namespace qumo {

PersistentConnection::PersistentConnection(WXNGenericHTTPOStream* stream) : _stream(stream) {}

PersistentConnection::~PersistentConnection()
{
    if (_stream == nullptr)
        return;
    try {
        delete _stream;
    } catch (...) {
        // A connection that fails to close is gone all the same.
    }
    WXNHTTPServerListener::decrementConnectionCount();
}

}  // namespace qumo
