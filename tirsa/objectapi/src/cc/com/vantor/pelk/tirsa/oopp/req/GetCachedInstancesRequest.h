// com::vantor::pelk::tirsa::oopp::req::GetCachedInstances: asks the peer
// for the cached instances of a class (gcs). Received instances are taken
// as complete (populated) and kept in a shared holder; the iterator that
// getCachedInstances() hands out shares it, so it stays valid after the
// request is released. The class and constraints are held by reference and
// must outlive run(). One thread; the holder is not changed after run().
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETCACHEDINSTANCESREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETCACHEDINSTANCESREQUEST_H

#include <cstddef>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::oopp::req {

class GetCachedInstances : public Request {
public:
    typedef api::Value::InstanceVector InstanceVector;

    // The received instances, in the order received.
    class InstanceVectorHolder : public virtual bexl::mem::RefCntObject {
    public:
        InstanceVector insts;

    protected:
        ~InstanceVectorHolder() override;
    };
    typedef bexl::mem::RcoRef<InstanceVectorHolder> InstanceVectorHolderRef;

    // Walks a holder from the start; takes no lock.
    class InstanceIteratorImpl : public virtual api::InstanceIterator {
    public:
        explicit InstanceIteratorImpl(const InstanceVectorHolderRef& holder);
        ~InstanceIteratorImpl() override;

        bool hasNext() const override;
        api::ConstInstanceRef next() const override;
        api::InstanceRef next() override;

    private:
        InstanceVectorHolderRef holder;
        mutable std::size_t pos;
    };

    GetCachedInstances(const OOPPSessionRef& session, const api::ClassDef& cls, const api::PropertySet& constraints);
    ~GetCachedInstances() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;

    // The received instances; the caller owns the iterator.
    api::Session::InstanceIteratorRef getCachedInstances() const;

private:
    const api::ClassDef& cls;
    const api::PropertySet& constraints;
    bool assure_populated;
    InstanceVectorHolderRef res;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
