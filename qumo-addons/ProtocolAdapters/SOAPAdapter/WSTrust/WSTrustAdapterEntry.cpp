// The plug-in entry of libwstrust_adapter, resolved by name by the
// front-end plug-in manager.
#include "WSTrustAdapter.h"

extern "C" __attribute__((visibility("default"))) IWexaProtocolAdapter* getWexaProtocolAdapter(
    IWexaOperationHandlerContext& context)
{
    return new qumo::ws::trust::WSTrustAdapter(context);
}
