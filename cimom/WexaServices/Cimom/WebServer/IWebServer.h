// qumo::net::IWebServer: the server object's view of its set of HTTP
// listeners. The server builds one set during its construction, releases it
// for serving with start(), adds listeners for further port entries with
// startServer() and stops every listener with stop(). The set has no lock
// of its own: the server object never runs these at the same time.
#ifndef QUMO_NET_IWEBSERVER_H
#define QUMO_NET_IWEBSERVER_H

#include <vector>

#include "PortData.h"

namespace qumo {
namespace net {

class IWebServer {
public:
    // Starts listeners for further port entries (changed in place when a
    // port is chosen from a range); false when one could not be started.
    virtual bool startServer(std::vector<PortData>& portDataList) = 0;
    // Releases the listeners for serving; true when that failed.
    virtual bool start() = 0;
    // Stops every listener and waits for its thread.
    virtual void stop() = 0;
    virtual ~IWebServer() {}
};

}  // namespace net
}  // namespace qumo

#endif
