#include "MultiResponseInstanceAuthCollector.h"

#include "CollectorAccess.h"

namespace qumo {

MultiResponseInstanceAuthCollector::MultiResponseInstanceAuthCollector(
    const WXNSmrPtr<IMultiResponse<WXNSmrPtr<IWexaObject> > >& response,
    const WXNSmrPtr<IWexaOperation>& operation, IQumoServer* server)
    : response(response),
      _operation(operation),
      _server(server),
      _checksAccess(CollectorAccess::checksAccess())
{
}

MultiResponseInstanceAuthCollector::~MultiResponseInstanceAuthCollector() {}

void MultiResponseInstanceAuthCollector::add(const WXNSmrPtr<IWexaObject>& instance)
{
    if (instance.IsNull())
        return;
    std::optional<WXNSmrPtr<IWexaInstanceName> > held;
    if (!_checksAccess ||
        _decisions.allowed(*_server, _operation, PathDecisions::nameOf(*instance, held),
                           instance->getClassName()))
        response->add(instance, true);
}

}  // namespace qumo
