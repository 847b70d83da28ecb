// CCIMOMCreationIndicationFilter: the filter of a legacy creation subscription on a
// class or an instance. It accepts every indication routed to its table
// (the indication keeps its own type), and all filters of this kind are
// equal, so one subscriber's creations subscriptions on one table share a
// map. Immutable.
#ifndef CCIMOM_CREATION_INDICATION_FILTER_H
#define CCIMOM_CREATION_INDICATION_FILTER_H

#include "CCIMOMIndicationFilter.h"

class CCIMOMCreationIndicationFilter : public CCIMOMIndicationFilter {
public:
    CCIMOMCreationIndicationFilter();
    ~CCIMOMCreationIndicationFilter() override;

    bool match(const WXNSmrPtr<IWexaIndication>& indication) override;
};

#endif
