// The plug-in's one entry: the front-end plug-in manager finds it by name
// and owns the adapter it returns.
#include "IWexaOperationHandlerContext.h"
#include "WSManAdapter.h"

extern "C" __attribute__((visibility("default"))) IWexaProtocolAdapter* getWexaProtocolAdapter(
    IWexaOperationHandlerContext& context)
{
    return new qumo::ws::man::WSManAdapter(context);
}
