// qumo::ICollector: the sink into which the collector forms of provider
// operations push their results, one add per result. The caller owns the
// collector; a provider uses it only during the call, from the calling
// thread.
#ifndef QUMO_ICOLLECTOR_H
#define QUMO_ICOLLECTOR_H

namespace qumo {

template <class T>
class ICollector {
public:
    virtual ~ICollector() {}
    virtual void add(const T& result) = 0;
};

}  // namespace qumo

#endif
