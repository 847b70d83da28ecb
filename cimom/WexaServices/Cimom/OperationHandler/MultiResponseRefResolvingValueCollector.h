// qumo::MultiResponseRefResolvingValueCollector: the collector of
// Associators. A reference is resolved into the instance it names by an
// in-process GetInstance through the operation handler, on this thread; an
// embedded instance is taken as it is; a class value is kept. Each is
// written when the caller may access its class: a resolved instance in the
// namespace it was read from, the others in the request's namespace.
// Atomic, array, null and unresolvable values are dropped.
//
// The operation pointer and the handler are references: the creator keeps
// both alive for the collector's life. Used by one thread; no lock.
#ifndef QUMO_MULTIRESPONSE_REF_RESOLVING_VALUE_COLLECTOR_H
#define QUMO_MULTIRESPONSE_REF_RESOLVING_VALUE_COLLECTOR_H

#include "ICollector.h"
#include "IMultiResponse.h"
#include "IWexaObject.h"
#include "IWexaOperation.h"
#include "IWexaOperationHandler.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"

namespace qumo {

class IQumoServer;

class MultiResponseRefResolvingValueCollector : public ICollector<WXNSmrPtr<IWexaValue> > {
public:
    MultiResponseRefResolvingValueCollector(
        const WXNSmrPtr<IMultiResponse<WXNSmrPtr<IWexaValue> > >& response,
        const WXNSmrPtr<IWexaOperation>& op, IWexaOperationHandler& opHandler,
        IQumoServer* server);
    // The writer's refusal passes on.
    void add(const WXNSmrPtr<IWexaValue>& value) override;
    ~MultiResponseRefResolvingValueCollector() override;

private:
    MultiResponseRefResolvingValueCollector(const MultiResponseRefResolvingValueCollector&);
    MultiResponseRefResolvingValueCollector& operator=(
        const MultiResponseRefResolvingValueCollector&);

    // nameSpace holds the request's namespace and becomes the one the
    // instance is read from: the path's own, when it names one.
    WXNSmrPtr<IWexaObject> _resolve(const WXNSmrPtr<IWexaInstanceName>& path,
                                    WXNString& nameSpace);
    // The caller's access to instances of className in nameSpace. The
    // server decides by those two and the operation, which one collector
    // never changes, so the last answer is kept: an association's ends are
    // mostly of one class.
    bool _instanceAllowed(const WXNString& nameSpace, const WXNString& className);

    WXNSmrPtr<IMultiResponse<WXNSmrPtr<IWexaValue> > > response;
    const WXNSmrPtr<IWexaOperation>& _op;
    IWexaOperationHandler& _opHandler;
    IQumoServer* _server;
    bool _haveLast = false;
    bool _lastAllowed = false;
    WXNString _lastNameSpace;
    WXNString _lastClassName;
};

}  // namespace qumo

#endif
