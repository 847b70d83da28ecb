// qumo::PersistentConnection: the output stream of a listener's HTTP
// connection that a session-based destination was created on. It owns the
// stream (which owns the connection) and the connection's place in the
// server's connection count, gives both back when it goes, and serialises
// the requests written on it so that two deliveries never interleave.
#ifndef QUMO_PERSISTENT_CONNECTION_H
#define QUMO_PERSISTENT_CONNECTION_H

#include <mutex>

class WXNGenericHTTPOStream;

namespace qumo {

class PersistentConnection {
public:
    explicit PersistentConnection(WXNGenericHTTPOStream* stream);
    ~PersistentConnection();

    WXNGenericHTTPOStream* getStream() const { return _stream; }
    // Held by a writer for the whole of one request.
    std::mutex& writeLock() { return _writeLock; }

private:
    PersistentConnection(const PersistentConnection&) = delete;
    PersistentConnection& operator=(const PersistentConnection&) = delete;

    WXNGenericHTTPOStream* _stream;
    std::mutex _writeLock;
};

}  // namespace qumo

#endif
