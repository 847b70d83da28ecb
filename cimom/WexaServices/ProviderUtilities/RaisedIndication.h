// qumo::RaisedIndication: one SMI-S indication as a provider hands it to the
// server, with the namespace it was raised in. RaisedIndications is what one
// change of a provider raised, handed over at once (deliverIndications of
// IProviderContext and ISMISIndicationManager), in the order raised.
#ifndef QUMO_RAISED_INDICATION_H
#define QUMO_RAISED_INDICATION_H

#include <vector>

#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

struct RaisedIndication {
    WXNString originatingNamespace;
    WXNSmrPtr<IWexaObject> indication;
};

typedef std::vector<RaisedIndication> RaisedIndications;

}  // namespace qumo

#endif
