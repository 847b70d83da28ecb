// qumo::MultiResponseInstanceAuthCollector: the collector of
// EnumerateInstances. Each instance whose path the caller may see is
// written; the others are dropped and logged.
//
// Shares the writer and the operation; the server is referenced and
// outlives it. Used by one thread, the provider call's; no lock.
#ifndef QUMO_MULTIRESPONSE_INSTANCE_AUTH_COLLECTOR_H
#define QUMO_MULTIRESPONSE_INSTANCE_AUTH_COLLECTOR_H

#include "CollectorAccess.h"
#include "ICollector.h"
#include "IMultiResponse.h"
#include "IWexaObject.h"
#include "IWexaOperation.h"
#include "WXNSmrPtr.h"

namespace qumo {

class IQumoServer;

class MultiResponseInstanceAuthCollector : public ICollector<WXNSmrPtr<IWexaObject> > {
public:
    MultiResponseInstanceAuthCollector(
        const WXNSmrPtr<IMultiResponse<WXNSmrPtr<IWexaObject> > >& response,
        const WXNSmrPtr<IWexaOperation>& operation, IQumoServer* server);
    // The writer's refusal passes on.
    void add(const WXNSmrPtr<IWexaObject>& instance) override;
    ~MultiResponseInstanceAuthCollector() override;

private:
    MultiResponseInstanceAuthCollector(const MultiResponseInstanceAuthCollector&);
    MultiResponseInstanceAuthCollector& operator=(const MultiResponseInstanceAuthCollector&);

    WXNSmrPtr<IMultiResponse<WXNSmrPtr<IWexaObject> > > response;
    WXNSmrPtr<IWexaOperation> _operation;
    IQumoServer* _server;
    // Whether items are checked: the server's switch when the collector
    // was made.
    const bool _checksAccess;
    PathDecisions _decisions;
};

}  // namespace qumo

#endif
