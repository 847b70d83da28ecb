// N::Response::Result: where one collector-form provider call writes. The
// provider gets the collector; once the call has returned, collection()
// lets the writer go and hands back the collection, whose items are then
// read on the calling thread. Unbounded: a large answer is held in full.
#ifndef TIRSA_PROVIDER_NATIVE_RESPONSE_H
#define TIRSA_PROVIDER_NATIVE_RESPONSE_H

#include <memory>

#include "MultiResponseCollection.h"
#include "MultiResponseCollector.h"
#include "MultiResponseWriter.h"
#include "WXNSmrPtr.h"

namespace qumo::provider::tirsa::translator::N::Response {

template <class T, class Collector = qumo::MultiResponseCollector<WXNSmrPtr<T> > >
class Result {
public:
    typedef WXNSmrPtr<T> Item;
    typedef qumo::MultiResponseCollection<Item> Collection;

    Result() : items(Collection::newCollection(0, -1))
    {
        WXNSmrPtr<qumo::IMultiResponse<Item> > writer(new qumo::MultiResponseWriter<Item>(items));
        sink.reset(new Collector(writer));
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    Collector& collector() { return *sink; }
    operator Collector&() { return *sink; }

    // Only once, after the provider call.
    Collection& collection()
    {
        sink.reset();
        items->allowComplete();
        return *items;
    }
    operator Collection&() { return collection(); }

private:
    WXNSmrPtr<Collection> items;
    std::unique_ptr<Collector> sink;
};

}  // namespace qumo::provider::tirsa::translator::N::Response

#endif
