#include "com/vantor/pelk/tirsa/api/core/ApiClassRegistrar.h"

#include "com/vantor/pelk/bexl/sys/InitLock.h"

namespace com::vantor::pelk::tirsa::api::core {

namespace {

// A plain pointer, zero before any static constructor runs, so that
// registrars of libraries loaded first find a valid head.
const meta::ClassRegistrar* list_head = nullptr;

const meta::ClassRegistrar*& head()
{
    return list_head;
}

ApiClassRegistrar* asApi(const meta::ClassRegistrar* node)
{
    return const_cast<ApiClassRegistrar*>(static_cast<const ApiClassRegistrar*>(node));
}

}  // namespace

ApiClassRegistrar::ApiClassRegistrar(ClassDefAccessor_f acc)
    : meta::ClassRegistrar(acc, head()), prev(nullptr), next(initNext)
{
    if (initNext != nullptr)
        asApi(initNext)->prev = this;
}

ApiClassRegistrar::~ApiClassRegistrar()
{
    bexl::sys::InitLock lock(true);
    if (head() == this)
        head() = initNext;
    if (prev != nullptr)
        prev->next = initNext;
    if (initNext != nullptr)
        asApi(initNext)->prev = prev;
    initNext = nullptr;
    prev = nullptr;
}

const ApiClassRegistrar* ApiClassRegistrar::listHead()
{
    return static_cast<const ApiClassRegistrar*>(head());
}

}  // namespace com::vantor::pelk::tirsa::api::core
