// The periods of the flows' waits and keep-alives, in seconds. One record
// for the process; the shipped values are fixed, and only tests change
// them, before they make any flow.
#ifndef CI_FLOWTIMING_H
#define CI_FLOWTIMING_H

struct CI_FlowTiming_ {
    double checkTime;       // longest single wait, so close requests are seen
    double pingerFirst;     // first keep-alive byte after the negotiation
    double pingerPeriod;
    double receiverFirst;   // first check for a sign of life
    double receiverPeriod;
    int missLimit;          // checks in a row without a sign that close the flow
};

CI_FlowTiming_& CI_flowTiming_();

#endif
