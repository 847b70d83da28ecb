// libFuzzer target of the indication store's files as a start finds them:
// each input is laid out as a line's segment, with its progress file and
// a second, intact segment as its first byte asks (StoreFuzz.h readStore),
// in a scratch directory of the process's own; the store opens them and
// every delivery is taken and written as an export request's body; what
// the deliveries hold of the heap is bounded by the input's size. Seeds:
// store_seeds/, written by indication_store_seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Delivered.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxn_test::ScratchDir scratch;
    static const bool ready = [] {
        wxnfuzz::quietServerLog();
        if (scratch.path().empty())
            std::abort();
        return true;
    }();
    (void)ready;
    const storefuzz::HeapUse heap(size);
    bool first = true;
    const auto deliver = [&](const storefuzz::Delivery& d) {
        if (first)
            storefuzz::stopOnHeap("fuzz_indication_store", heap);
        first = false;
        storefuzz::delivered(d->getIndication(), d->getPropertyList());
    };
    storefuzz::stopOnFaults("fuzz_indication_store",
                            storefuzz::readStore(data, size, scratch.path(), deliver));
    return 0;
}
