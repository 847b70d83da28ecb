// qumo::ws::Contexts: the message contexts of one request, by name. Each SOAP
// adapter stores its own context under its constant name in addParsers and
// reads it back in canProcess and processOperation. Belongs to one request
// and its thread.
#ifndef QUMO_WS_CONTEXTS_H
#define QUMO_WS_CONTEXTS_H

#include <map>
#include <string>

#include "MessageContextBase.h"
#include "WXNSmrPtr.h"

namespace qumo {
namespace ws {

class Contexts : public MessageContextBase {
public:
    typedef std::map<std::string, WXNSmrPtr<MessageContextBase>> ContextsMap;

    static const char* const WSMAN_CONTEXT;
    static const char* const WSTRUST_CONTEXT;
    static const char* const WSSECURITY_CONTEXT;
    static const char* const WSADDRESSING_CONTEXT;

    Contexts();
    virtual ~Contexts();

    ContextsMap& getContextsMap() { return m_contexts; }

private:
    ContextsMap m_contexts;
};

}  // namespace ws
}  // namespace qumo

#endif
