#include "MultiResponseValueInstanceAuthCollector.h"

#include "CWexaValue.h"
#include "CollectorAccess.h"
#include "IWexaClass.h"
#include "IWexaType.h"

namespace qumo {

MultiResponseValueInstanceAuthCollector::MultiResponseValueInstanceAuthCollector(
    const WXNSmrPtr<IMultiResponse<WXNSmrPtr<IWexaValue> > >& response,
    const WXNSmrPtr<IWexaOperation>& operation, IQumoServer* server)
    : MultiResponseCollectorBase<WXNSmrPtr<IWexaObject>, WXNSmrPtr<IWexaValue> >(response),
      _operation(operation), _server(server)
{
}

MultiResponseValueInstanceAuthCollector::~MultiResponseValueInstanceAuthCollector() {}

void MultiResponseValueInstanceAuthCollector::add(const WXNSmrPtr<IWexaObject>& instance)
{
    if (instance.IsNull())
        return;
    std::optional<WXNSmrPtr<IWexaInstanceName> > held;
    if (_decisions.allowed(*_server, _operation, PathDecisions::nameOf(*instance, held),
                           instance->getClassName()))
        response->add(WXNSmrPtr<IWexaValue>(new CWexaValue(instance)), true);
}

// Every delivered item is checked: a class value by the caller's access to
// that class in the request's namespace.
void MultiResponseValueInstanceAuthCollector::add(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull())
        return;
    WXNSmrPtr<IWexaType> type = value->getType();
    if (!type.IsNull() && type->isClass()) {
        WXNSmrPtr<IWexaClass> classDef = value->getClass();
        const WXNString name = classDef.IsNull() ? WXNString() : classDef->getName();
        if (!CollectorAccess::classAllowed(*_server, _operation, name)) {
            CollectorAccess::logDenied(name);
            return;
        }
    }
    response->add(value, true);
}

}  // namespace qumo
