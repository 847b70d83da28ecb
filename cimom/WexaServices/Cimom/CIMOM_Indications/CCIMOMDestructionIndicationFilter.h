// CCIMOMDestructionIndicationFilter: the filter of a legacy destruction subscription on a
// class or an instance. It accepts every indication routed to its table
// (the indication keeps its own type), and all filters of this kind are
// equal, so one subscriber's destructions subscriptions on one table share a
// map. Immutable.
#ifndef CCIMOM_DESTRUCTION_INDICATION_FILTER_H
#define CCIMOM_DESTRUCTION_INDICATION_FILTER_H

#include "CCIMOMIndicationFilter.h"

class CCIMOMDestructionIndicationFilter : public CCIMOMIndicationFilter {
public:
    CCIMOMDestructionIndicationFilter();
    ~CCIMOMDestructionIndicationFilter() override;

    bool match(const WXNSmrPtr<IWexaIndication>& indication) override;
};

#endif
