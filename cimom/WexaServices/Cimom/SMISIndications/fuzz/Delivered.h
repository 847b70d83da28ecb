// What the fuzz targets do with each instance read: write it as the body
// of the export request a listener is sent, as the delivery does.
#ifndef QUMO_INDICATION_STORE_FUZZ_DELIVERED_H
#define QUMO_INDICATION_STORE_FUZZ_DELIVERED_H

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

// Stops the target when what it read holds far more of the heap than its
// input's bytes.
inline void stopOnHeap(const char* target, const HeapUse& heap)
{
    if (heap.within())
        return;
    std::fprintf(stderr, "%s: %zu bytes of input hold %zu bytes of heap\n", target, heap.inputSize(),
                 heap.held());
    std::abort();
}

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
