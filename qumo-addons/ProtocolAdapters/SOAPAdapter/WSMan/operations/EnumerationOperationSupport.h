// EnumerationOperationSupport: what the Enumerate operations share: the
// reading of an association filter's source reference, the item form of
// the EnumerationMode, the EnumerateResponse that holds only the
// enumeration context, and the faults for exceptions that are no SOAP
// faults. Never instantiated; keeps no state.
#ifndef WSMAN_ENUMERATION_OPERATION_SUPPORT_H
#define WSMAN_ENUMERATION_OPERATION_SUPPORT_H

#include <cstdint>
#include <functional>

#include "EndedEnumerations.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "MultiResponseCollection.h"
#include "SOAPMessage.h"
#include "WSManUtil.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaBaseException.h"

class WXNGenericHTTPOStream;

class EnumerationOperationSupport {
public:
    // The source instance of an association filter.
    struct Source {
        WXNString nameSpace;
        WXNString className;
        WXNSmrPtr<IWexaInstanceName> instance;  // null when the reference names none
    };

    // Runs an operation's reading of its request: a SOAP fault passes, any
    // other exception is the sender's InvalidParameter fault.
    static void readRequest(const WXNSmrPtr<SOAPMessage>& request, const std::function<void()>& read);

    // The source reference of the request's association filter. Throws when
    // the filter has none (no CIM binding or no Object).
    static Source readSource(const WXNSmrPtr<SOAPMessage>& request);

    // PULL_WITH_PATH_RSP for "EnumerateObjectAndEPR", PULL_ONLY_PATH_RSP for
    // "EnumerateEPR", else PULL_RSP.
    static WSManUtil::RESPONSE_TYPE itemForm(const WXNSmrPtr<SOAPMessage>& request);

    // What the handler's open left: whether it ended the enumeration, for
    // whom it was opened, for how long a context lives (0: no limit) and
    // how many results the enumeration gives (-1: not known).
    struct Opened {
        bool ended;
        EndedEnumerations::Token opener;
        WXNuint32 seconds;
        int64_t count;
    };

    // Whether the request asks for wsman:TotalItemsCountEstimate.
    static bool estimateAsked(const WXNSmrPtr<SOAPMessage>& request);
    // When the request asks for it, adds wsman:TotalItemsCountEstimate to
    // the reply's header, in the request's WS-Management namespace: the
    // count, nil when it is below 0 (not known).
    static void answerEstimate(const WXNSmrPtr<SOAPMessage>& request, const WXNSmrPtr<SOAPMessage>& reply,
                               int64_t count);

    // Builds the reply into `reply`; a nonzero status becomes its Sender
    // fault. Otherwise writes the EnumerateResponse holding the encoded
    // context, in the request's WS-Enumeration namespace (enumPrefix) or in
    // getPrefixUriForResponseEnumerate's; the context of an enumeration
    // the open ended is kept for the Pull that answers its end. Asked for
    // wsman:TotalItemsCountEstimate, the header holds the open's count.
    static void writeEnumerateResponse(WXNGenericHTTPOStream& ostr, const WXNSmrPtr<SOAPMessage>& request,
                                       WXNSmrPtr<SOAPMessage>& reply, int status,
                                       const WXNSmrPtr<WexaBaseException>& error, bool enumPrefix,
                                       const WSManUtil::EnumContext& context, const Opened& opened);

    // Whether the request asks for an optimized enumeration; its items are
    // then at most count: MaxElements, or the one DSP0226 gives when it is
    // absent.
    static bool optimizedCount(const WXNSmrPtr<SOAPMessage>& request, WXNuint32& count);

    // Sets on an open what the request asks: at most the optimized count of
    // items in its answer, the count of the whole enumeration when it asks
    // for the estimate, and the context's time-out, where 0 (no setting
    // readable) leaves the handler's default so that an abandoned
    // enumeration still ends. Returns whether the request is optimized.
    template <class Open>
    static bool applyOpenSettings(Open& open, const WXNSmrPtr<SOAPMessage>& request, WXNuint32 contextTimeout)
    {
        WXNuint32 count = 0;
        const bool optimized = optimizedCount(request, count);
        if (optimized)
            open.setMaxObjectCount(count);
        open.setTotalCountAsked(estimateAsked(request));
        if (contextTimeout != 0)
            open.setOperationTimeout(contextTimeout);
        return optimized;
    }

    // The EnumerateResponse of an optimized enumeration of objects: the
    // results the open delivered in Items, then the context to pull the
    // rest from, empty with EndOfSequence when nothing is left. Streamed as
    // a Pull's reply is; a nonzero status becomes its Sender fault. Asked
    // for wsman:TotalItemsCountEstimate, the header holds count (the
    // open's, -1 when not known).
    // fragments: the request's fragment expression selects from each item
    // (a query's Filter is none).
    static void writeOptimizedResponse(WXNGenericHTTPOStream& ostr, const WXNSmrPtr<SOAPMessage>& request,
                                       WXNSmrPtr<SOAPMessage>& reply, int status,
                                       const WXNSmrPtr<WexaBaseException>& error,
                                       const WSManUtil::EnumContext& context, bool endOfSequence, int64_t count,
                                       const WXNSmrPtr<qumo::MultiResponseCollection<WXNSmrPtr<IWexaObject> > >& items,
                                       bool fragments, const char* source);

private:
    EnumerationOperationSupport() = delete;
};

#endif
