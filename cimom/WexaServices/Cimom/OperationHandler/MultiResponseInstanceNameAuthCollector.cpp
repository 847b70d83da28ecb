#include "MultiResponseInstanceNameAuthCollector.h"

#include "CollectorAccess.h"

namespace qumo {

MultiResponseInstanceNameAuthCollector::MultiResponseInstanceNameAuthCollector(
    const WXNSmrPtr<IMultiResponse<WXNSmrPtr<IWexaInstanceName> > >& response,
    const WXNSmrPtr<IWexaOperation>& operation, IQumoServer* server)
    : response(response),
      _operation(operation),
      _server(server),
      _checksAccess(CollectorAccess::checksAccess())
{
}

MultiResponseInstanceNameAuthCollector::~MultiResponseInstanceNameAuthCollector() {}

void MultiResponseInstanceNameAuthCollector::add(const WXNSmrPtr<IWexaInstanceName>& path)
{
    if (path.IsNull())
        return;
    if (!_checksAccess ||
        _decisions.allowed(*_server, _operation, path, path->getClassname()))
        response->add(path, true);
}

}  // namespace qumo
