// qumo::srvprof::CommunicationMechanismPass: finds or creates one
// communication mechanism per management adapter and listening URL, a CIM-XML
// one for the "cim-xml" protocol (any case) and an other one otherwise; a new
// mechanism is tied to the object manager. The adapters and URLs are handed
// in, so the pass over the server's own lists is one call of it.
#ifndef QUMO_SRVPROF_COMMUNICATION_MECHANISM_PASS_H
#define QUMO_SRVPROF_COMMUNICATION_MECHANISM_PASS_H

#include <vector>

#include "Class.h"
#include "IWexaProtocolAdapter.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace srvprof {

class CommunicationMechanismPass {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProtocolAdapter> > > AdapterList;

    // Every mechanism, new or refreshed, in adapter and URL order.
    static qumo::pf::InstanceList run(WXNSmrPtr<IWexaValue> objectManager, const AdapterList& adapters,
                                      const std::vector<WXNString>& urls);
};

}  // namespace srvprof
}  // namespace qumo

#endif
