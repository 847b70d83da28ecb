// qumo::MultiResponseValueInstanceAuthCollector: the collector of
// References. A provider's instance is written as a value holding it when
// the caller may see its path; a value (the class-based form's classes) is
// written when the caller may access the class it holds. Refused items are
// dropped and logged.
//
// Shares the writer and the operation; the server is referenced and
// outlives it. Used by one thread; no lock.
#ifndef QUMO_MULTIRESPONSE_VALUE_INSTANCE_AUTH_COLLECTOR_H
#define QUMO_MULTIRESPONSE_VALUE_INSTANCE_AUTH_COLLECTOR_H

#include "CollectorAccess.h"
#include "IWexaObject.h"
#include "IWexaOperation.h"
#include "IWexaValue.h"
#include "MultiResponseCollector.h"
#include "WXNSmrPtr.h"

namespace qumo {

class IQumoServer;

class MultiResponseValueInstanceAuthCollector
    : public MultiResponseCollectorBase<WXNSmrPtr<IWexaObject>, WXNSmrPtr<IWexaValue> > {
public:
    MultiResponseValueInstanceAuthCollector(
        const WXNSmrPtr<IMultiResponse<WXNSmrPtr<IWexaValue> > >& response,
        const WXNSmrPtr<IWexaOperation>& operation, IQumoServer* server);
    // The writer's refusal passes on.
    void add(const WXNSmrPtr<IWexaObject>& instance) override;
    ~MultiResponseValueInstanceAuthCollector() override;
    virtual void add(const WXNSmrPtr<IWexaValue>& value);

private:
    WXNSmrPtr<IWexaOperation> _operation;
    IQumoServer* _server;
    PathDecisions _decisions;
};

}  // namespace qumo

#endif
