// qumo::MultiResponseCollector: a collector that hands every result at
// once to a multi-response, so a provider writes straight into the
// response's collection. MultiResponseCollectorBase holds the response for
// collectors whose items need converting (T in, U out).
//
// Ownership: the collector shares the response; releasing the collector and
// then the writer behind it is what tells the collection that this producer
// is done. A collector lives for one provider call and is used by the one
// thread that runs it; it has no lock of its own.
#ifndef QUMO_MULTIRESPONSECOLLECTOR_H
#define QUMO_MULTIRESPONSECOLLECTOR_H

#include "ICollector.h"
#include "IMultiResponse.h"
#include "WXNSmrPtr.h"

namespace qumo {

template <class T, class U>
class MultiResponseCollectorBase : public ICollector<T> {
public:
    explicit MultiResponseCollectorBase(const WXNSmrPtr<IMultiResponse<U> >& response)
        : response(response)
    {
    }
    ~MultiResponseCollectorBase() override {}

protected:
    WXNSmrPtr<IMultiResponse<U> > response;

private:
    MultiResponseCollectorBase(const MultiResponseCollectorBase&);
    MultiResponseCollectorBase& operator=(const MultiResponseCollectorBase&);
};

template <class T>
class MultiResponseCollector : public MultiResponseCollectorBase<T, T> {
public:
    explicit MultiResponseCollector(const WXNSmrPtr<IMultiResponse<T> >& response)
        : MultiResponseCollectorBase<T, T>(response)
    {
    }
    ~MultiResponseCollector() override {}

    // Nothing is buffered; a response that takes no more input throws, and
    // the exception ends the provider's call.
    void add(const T& result) override { this->response->add(result, true); }
};

}  // namespace qumo

#endif
