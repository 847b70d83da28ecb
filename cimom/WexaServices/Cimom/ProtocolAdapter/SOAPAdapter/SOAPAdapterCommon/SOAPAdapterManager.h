// qumo::ws::SOAPAdapterManager: the process-wide list of SOAP adapters, in
// registration order (the plug-in load order), which decides the adapter
// that gets a message several accept. Adapters register from their
// constructors while plug-ins load on the start-up thread; afterwards the
// list is only read, without a lock, by many request threads. The registry
// does not own the adapters, which live as long as the process.
#ifndef QUMO_WS_SOAPADAPTERMANAGER_H
#define QUMO_WS_SOAPADAPTERMANAGER_H

#include <string>
#include <vector>

#include "Contexts.h"
#include "SOAPMessage.h"
#include "SOAPParserChain.h"
#include "WXNSmrPtr.h"

class SOAPProtocolAdapter;
class WXNHTTPRequest;

namespace qumo {
namespace ws {

class SOAPAdapterManager {
public:
    // Created on the first call.
    static SOAPAdapterManager* getInstance();

    // No check for duplicates; there is no removal.
    void addAdapter(SOAPProtocolAdapter* adapter);
    // Every adapter adds its parsers and contexts, in registration order.
    void addParsers(WXNSmrPtr<SOAPParserChain>& chain, WXNSmrPtr<Contexts>& contexts);
    // The first adapter whose three-argument canProcess accepts the message;
    // null when none does.
    SOAPProtocolAdapter* getSOAPProtocolAdapter(const WXNHTTPRequest& request,
                                                const WXNSmrPtr<SOAPMessage>& message,
                                                const WXNSmrPtr<Contexts>& contexts) const;

    // The first adapter's, in registration order, that knows the message.
    void completeFault(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<Contexts>& contexts,
                       const WXNSmrPtr<SOAPMessage>& fault) const;
    std::string describeRequest(const WXNSmrPtr<SOAPMessage>& message,
                                const WXNSmrPtr<Contexts>& contexts) const;

private:
    SOAPAdapterManager() {}
    SOAPAdapterManager(const SOAPAdapterManager&) = delete;
    SOAPAdapterManager& operator=(const SOAPAdapterManager&) = delete;

    std::vector<SOAPProtocolAdapter*> m_adapters;
};

}  // namespace ws
}  // namespace qumo

#endif
