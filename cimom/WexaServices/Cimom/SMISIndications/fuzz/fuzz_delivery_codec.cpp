// libFuzzer target of the codec in which the indication store keeps
// instances: each input is read as one instance (StoreFuzz.h readObject),
// and one accepted is written as an export request's body; what it holds
// of the heap is bounded by the input's size. Seeds: codec_seeds/, written
// by indication_store_seeds.
#include <cstddef>
#include <cstdint>

#include "Delivered.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        wxnfuzz::quietServerLog();
        return true;
    }();
    (void)ready;
    const storefuzz::HeapUse heap(size);
    storefuzz::stopOnFaults("fuzz_delivery_codec",
                            storefuzz::readObject(data, size, [&](const storefuzz::Object& o) {
                                storefuzz::stopOnHeap("fuzz_delivery_codec", heap);
                                storefuzz::delivered(o, qumo::DeliveryInfo::PropertyList());
                            }));
    return 0;
}
