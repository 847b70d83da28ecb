// InstanceVectorCollector keeps every instance it receives, in order of
// receipt, as a counted reference. InstanceVectorCollectorIterator embeds
// one: producers fill getCollector(), then setBegin() positions it and the
// consumer reads it. The iterator keeps an index, so reading before
// setBegin() or adding after it is harmless. No locks: one thread at a time.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_INSTANCEVECTORCOLLECTOR_H
#define COM_VANTOR_PELK_TIRSA_API_META_INSTANCEVECTORCOLLECTOR_H

#include <cstddef>
#include <vector>

#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"

namespace com::vantor::pelk::tirsa::api::meta {

class InstanceVectorCollector : public api::InstanceCollector {
public:
    static const char* const CLASS_NAME;  // "InstanceVectorCollector"
    typedef std::vector<InstanceRef> InstanceVector;

    InstanceVectorCollector() = default;
    InstanceVectorCollector(const InstanceVectorCollector&) = delete;
    InstanceVectorCollector& operator=(const InstanceVectorCollector&) = delete;
    ~InstanceVectorCollector() override;

    // Appends every reference, null and repeated ones too; always true.
    bool add(const InstanceRef& instance) override;
    InstanceVector& getVector() { return data; }
    const InstanceVector& getVector() const { return data; }

private:
    InstanceVector data;
};

class InstanceVectorCollectorIterator : public api::InstanceIterator {
public:
    static const char* const CLASS_NAME;  // "InstanceVectorCollectorIterator"

    InstanceVectorCollectorIterator() : cur(0) {}
    InstanceVectorCollectorIterator(const InstanceVectorCollectorIterator&) = delete;
    InstanceVectorCollectorIterator& operator=(const InstanceVectorCollectorIterator&) = delete;
    ~InstanceVectorCollectorIterator() override;

    InstanceVectorCollector& getCollector() { return coll; }
    const InstanceVectorCollector& getCollector() const { return coll; }
    InstanceVectorCollector::InstanceVector& getVector() { return coll.getVector(); }
    const InstanceVectorCollector::InstanceVector& getVector() const { return coll.getVector(); }
    void setBegin() { cur = 0; }
    bool hasNext() const override { return cur < coll.getVector().size(); }
    ConstInstanceRef next() const override;
    InstanceRef next() override;

private:
    InstanceVectorCollector coll;
    mutable std::size_t cur;
};

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif
