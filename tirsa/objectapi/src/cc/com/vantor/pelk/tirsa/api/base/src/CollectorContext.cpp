#include "com/vantor/pelk/tirsa/api/base/CollectorContext.h"

namespace com::vantor::pelk::tirsa::api::base {

const char* const CollectorContext::CLASS_NAME = "CollectorContext";
// Shared, not cloned, with the contexts of threads and tasks started
// beneath a collection.
const uint32_t CollectorContext::KEY = bexl::type::Context::allocateKey(bexl::type::Context::ATTR_SHARE);

CollectorContext::CollectorContext() {}

CollectorContext::~CollectorContext() {}

uint32_t CollectorContext::key() const
{
    return KEY;
}

CollectorContext::ContainerContextRef CollectorContext::current()
{
    bexl::mem::RcoRef<bexl::type::ContainerContext> context = bexl::type::ContainerContext::current();
    ContainerContextRef result;
    if (!context)
        return result;
    const bexl::mem::RcoRef<bexl::mem::RefCntObject>& content = context->find(KEY);
    if (CollectorContext* mark = dynamic_cast<CollectorContext*>(content.get()))
        result = mark;
    return result;
}

CollectorContext::RefCntObjectRef CollectorContext::opCreate(const ContainerContextRef&,
                                                             uint32_t content_key, uint64_t)
{
    RefCntObjectRef result;
    if (content_key == KEY)
        result = new CollectorContext;
    return result;
}

}  // namespace com::vantor::pelk::tirsa::api::base
