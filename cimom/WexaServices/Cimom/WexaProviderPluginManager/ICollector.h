// qumo::ICollector: the sink into which the collector forms of provider
// operations push their results, one add per result. The caller owns the
// collector; a provider uses it only during the call, from the calling
// thread. An add may throw when the consumer behind the collector takes no
// more input; the provider lets that end its call.
//
// The order of the virtual operations is the binary layout plug-ins are
// built against: never reorder them.
#ifndef QUMO_ICOLLECTOR_H
#define QUMO_ICOLLECTOR_H

namespace qumo {

template <class T>
class ICollector {
public:
    virtual void add(const T& result) = 0;
    virtual ~ICollector() {}
};

}  // namespace qumo

#endif
