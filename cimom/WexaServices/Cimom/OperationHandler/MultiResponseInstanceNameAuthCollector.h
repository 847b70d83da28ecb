// qumo::MultiResponseInstanceNameAuthCollector: the collector of instance
// paths (EnumerateInstanceNames, AssociatorNames, ReferenceNames, and the
// class paths of the class-based forms). Each path the caller may see is
// written; the others are dropped and logged.
//
// Shares the writer and the operation; the server is referenced and
// outlives it. Used by one thread, the provider call's; no lock.
#ifndef QUMO_MULTIRESPONSE_INSTANCENAME_AUTH_COLLECTOR_H
#define QUMO_MULTIRESPONSE_INSTANCENAME_AUTH_COLLECTOR_H

#include "CollectorAccess.h"
#include "ICollector.h"
#include "IMultiResponse.h"
#include "IWexaInstanceName.h"
#include "IWexaOperation.h"
#include "WXNSmrPtr.h"

namespace qumo {

class IQumoServer;

class MultiResponseInstanceNameAuthCollector : public ICollector<WXNSmrPtr<IWexaInstanceName> > {
public:
    MultiResponseInstanceNameAuthCollector(
        const WXNSmrPtr<IMultiResponse<WXNSmrPtr<IWexaInstanceName> > >& response,
        const WXNSmrPtr<IWexaOperation>& operation, IQumoServer* server);
    // The writer's refusal (an error recorded, no writer left) passes on.
    void add(const WXNSmrPtr<IWexaInstanceName>& path) override;
    ~MultiResponseInstanceNameAuthCollector() override;

private:
    MultiResponseInstanceNameAuthCollector(const MultiResponseInstanceNameAuthCollector&);
    MultiResponseInstanceNameAuthCollector& operator=(const MultiResponseInstanceNameAuthCollector&);

    WXNSmrPtr<IMultiResponse<WXNSmrPtr<IWexaInstanceName> > > response;
    WXNSmrPtr<IWexaOperation> _operation;
    IQumoServer* _server;
    // Whether items are checked: the server's switch when the collector
    // was made.
    const bool _checksAccess;
    PathDecisions _decisions;
};

}  // namespace qumo

#endif
