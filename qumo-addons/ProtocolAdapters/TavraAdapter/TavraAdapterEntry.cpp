// The plug-in's one entry: the front-end plug-in manager finds it by name
// and owns the adapter it returns. A failed construction releases its
// memory and reaches the loader as the exception.
#include "TavraAdapter.h"

extern "C" __attribute__((visibility("default"))) IWexaProtocolAdapter* getWexaProtocolAdapter(
    IWexaOperationHandlerContext& context)
{
    return new TavraAdapter(context);
}
