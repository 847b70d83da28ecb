#include "SOAPAdapterManager.h"

#include "SOAPProtocolAdapter.h"

namespace qumo {
namespace ws {

SOAPAdapterManager* SOAPAdapterManager::getInstance()
{
    // Never destroyed: adapters of unloading plug-ins may still look it up.
    static SOAPAdapterManager* instance = new SOAPAdapterManager();
    return instance;
}

void SOAPAdapterManager::addAdapter(SOAPProtocolAdapter* adapter) { m_adapters.push_back(adapter); }

void SOAPAdapterManager::addParsers(WXNSmrPtr<SOAPParserChain>& chain,
                                    WXNSmrPtr<Contexts>& contexts)
{
    for (SOAPProtocolAdapter* adapter : m_adapters)
        adapter->addParsers(chain, contexts);
}

SOAPProtocolAdapter* SOAPAdapterManager::getSOAPProtocolAdapter(
    const WXNHTTPRequest& request, const WXNSmrPtr<SOAPMessage>& message,
    const WXNSmrPtr<Contexts>& contexts) const
{
    for (SOAPProtocolAdapter* adapter : m_adapters)
        if (adapter->canProcess(request, message, contexts))
            return adapter;
    return nullptr;
}

void SOAPAdapterManager::completeFault(const WXNSmrPtr<SOAPMessage>& message,
                                       const WXNSmrPtr<Contexts>& contexts,
                                       const WXNSmrPtr<SOAPMessage>& fault) const
{
    for (SOAPProtocolAdapter* adapter : m_adapters)
        if (adapter->completeFault(message, contexts, fault))
            return;
}

std::string SOAPAdapterManager::describeRequest(const WXNSmrPtr<SOAPMessage>& message,
                                                const WXNSmrPtr<Contexts>& contexts) const
{
    for (SOAPProtocolAdapter* adapter : m_adapters) {
        std::string words = adapter->describeRequest(message, contexts);
        if (!words.empty())
            return words;
    }
    return std::string();
}

}  // namespace ws
}  // namespace qumo
