// The test adapter's plug-in entry.
#include "IWexaOperationHandlerContext.h"
#include "SOAPTestAdapter.h"

extern "C" IWexaProtocolAdapter* getWexaProtocolAdapter(IWexaOperationHandlerContext& context)
{
    return new SOAPTestAdapter(context);
}
