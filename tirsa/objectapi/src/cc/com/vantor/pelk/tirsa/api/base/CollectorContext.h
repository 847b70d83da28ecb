// com::vantor::pelk::tirsa::api::base::CollectorContext: the mark that an
// enumeration puts into its thread's context while it runs, so that
// enumerations started beneath it (on the same thread, or on pool tasks
// that share the starter's context) run synchronously. Its key shares the
// mark with copied contexts. Never changed once made.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_COLLECTORCONTEXT_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_COLLECTORCONTEXT_H

#include <cstdint>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/type/ContainerContext.h"

namespace com::vantor::pelk::tirsa::api::base {

class CollectorContext : public bexl::type::ContainerContext {
public:
    static const char* const CLASS_NAME;  // "CollectorContext"
    static const uint32_t KEY;

    typedef bexl::mem::RcoRef<bexl::type::ContainerContext> ContainerContextRef;
    typedef bexl::mem::RcoRef<bexl::mem::RefCntObject> RefCntObjectRef;

    CollectorContext(const CollectorContext&) = delete;
    CollectorContext& operator=(const CollectorContext&) = delete;

    uint32_t key() const override;

    // The calling thread's mark, or null when no enumeration runs.
    static ContainerContextRef current();
    // The factory for a context scope: a new mark for KEY, null otherwise.
    static RefCntObjectRef opCreate(const ContainerContextRef& ref, uint32_t content_key,
                                    uint64_t parameter);

private:
    CollectorContext();
    ~CollectorContext() override;
};

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
