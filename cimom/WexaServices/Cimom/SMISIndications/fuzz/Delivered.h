// What the fuzz targets do with each instance read: write it as the body
// of the export request a listener is sent, as the delivery does.
#ifndef QUMO_INDICATION_STORE_FUZZ_DELIVERED_H
#define QUMO_INDICATION_STORE_FUZZ_DELIVERED_H

#include <sanitizer/allocator_interface.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "CIMIndicationDeliveryService.h"
#include "StoreFuzz.h"
#include "fuzz_log.h"

namespace storefuzz {

inline void delivered(const Object& indication, const qumo::DeliveryInfo::PropertyList& properties)
{
    if (indication.IsNull())
        return;
    std::ostringstream body;
    try {
        cimxmlpa::CIMIndicationDeliveryService::streamIndicationDelivery(body, indication, properties,
                                                                         WXNSmrPtr<IWexaClass>());
    } catch (...) {
        // Refused as the delivery refuses it; the value was still read.
    }
}

// What the heap holds, to bound what reading an input keeps: far more
// than its bytes is a fault.
class HeapUse {
public:
    HeapUse(const char* target, size_t inputSize)
        : _target(target), _inputSize(inputSize), _before(__sanitizer_get_current_allocated_bytes())
    {
    }
    void check() const
    {
        const size_t now = __sanitizer_get_current_allocated_bytes();
        const size_t bound = 256 * _inputSize + (size_t(4) << 20);
        if (now > _before && now - _before > bound) {
            std::fprintf(stderr, "%s: %zu bytes of input hold %zu bytes of heap\n", _target, _inputSize,
                         now - _before);
            std::abort();
        }
    }

private:
    const char* _target;
    size_t _inputSize;
    size_t _before;
};

// Stops the target on the faults of an answer.
inline void stopOnFaults(const char* target, const Answer& a)
{
    for (const std::string& fault : a.faults)
        std::fprintf(stderr, "%s: %s\n", target, fault.c_str());
    if (!a.faults.empty())
        std::abort();
}

}  // namespace storefuzz

#endif
