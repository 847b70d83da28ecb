// EnumerationOperationSupport: what the Enumerate and Pull operations
// share: the reading of an association filter's source reference, the item
// form of the EnumerationMode, the EnumerateResponse of every item form,
// optimized or holding only the enumeration context, the Pull's reply, and
// the faults for exceptions that are no SOAP faults. Never instantiated;
// keeps no state.
#ifndef WSMAN_ENUMERATION_OPERATION_SUPPORT_H
#define WSMAN_ENUMERATION_OPERATION_SUPPORT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "KeptEnumerations.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaValue.h"
#include "MultiResponseCollection.h"
#include "PartialXMLPrint.h"
#include "PullReplyStream.h"
#include "SOAPMessage.h"
#include "WSManUtil.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaBaseException.h"
#include "WexaOperationBase.h"

class IWexaOperationHandlerContext;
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

    // Whether the request asks for wsman:TotalItemsCountEstimate.
    static bool estimateAsked(const WXNSmrPtr<SOAPMessage>& request);
    // When the request asks for it, adds wsman:TotalItemsCountEstimate to
    // the reply's header, in the request's WS-Management namespace: the
    // count, nil when it is below 0 (not known).
    static void answerEstimate(const WXNSmrPtr<SOAPMessage>& request, const WXNSmrPtr<SOAPMessage>& reply,
                               int64_t count);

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

    // What an Enumerate answers beside its items: whether it asked for an
    // optimized enumeration, the prefix writeEnumerateResponse takes
    // (enumPrefix), whether the request's fragment expression selects from
    // each item (fragments; a query's Filter is none), the properties of
    // each object its Pulls write too (null: all), and where a failure is
    // logged from.
    struct Answer {
        bool optimized;
        bool enumPrefix;
        bool fragments;
        WSManUtil::NameListPtr propertyList;
        const char* source;
    };

    // An Enumerate's reply, built into `reply`; a nonzero status becomes its
    // Sender fault. Not optimized, writeEnumerateResponse's. Optimized, in
    // every item form: the items the open delivered in Items, then the
    // context to pull the rest from, empty with EndOfSequence when nothing
    // is left, streamed as a Pull's reply is and held within the request's
    // MaxEnvelopeSize as a Pull's is: the rest kept (in field) for the
    // Pulls; a first item that alone does not fit is the EncodingLimit
    // fault, the enumeration closed through handler for op's caller. Asked
    // for wsman:TotalItemsCountEstimate, the header holds the open's count.
    // The context lives for context.getSeconds() (0: the handler's default).
    template <class T, class Open>
    static void answerEnumerate(WXNGenericHTTPOStream& ostr, const Open& op, IWexaOperationHandlerContext* handler,
                                const WXNSmrPtr<SOAPMessage>& request, WXNSmrPtr<SOAPMessage>& reply, int status,
                                const WSManUtil::EnumContext& context, const Answer& answer,
                                WSManUtil::ReplyItems<T>& items, std::vector<T> KeptEnumerations::Kept::*field)
    {
        const Opened opened{op.getEndOfSequence(), op.getAuthorization(), context.getSeconds(), op.getTotalCount()};
        if (!answer.optimized) {
            writeEnumerateResponse(ostr, request, reply, status, op.getErrorContext(), answer.enumPrefix, context,
                                   opened);
            return;
        }
        startReply(request, reply, status, op.getErrorContext());
        PullReplyStream out(ostr);
        streamReply(out, reply, answer.source, [&] {
            markOptimized(request, reply, opened.count);
            PartialXMLPrint printer(request, reply->getEnvelope(), context.getRespType(), out, answer.fragments);
            streamItems(reply, printer, items, context.getRespType(), answer.propertyList, context.encode(),
                        opened.ended);
            if (printer.full() && printer.items() == 0) {
                // The client gets no context to pull the rest from.
                if (!opened.ended)
                    closeEnumeration(handler, op, context.getOpHandlerContext(), answer.source);
                WSManUtil::refuseOversizeReply(reply, printer.limit(), printer.refusedLength(), true);
            }
            if (!items.left.empty()) {
                KeptEnumerations::Kept left;
                left.*field = std::move(items.left);
                left.ended = opened.ended;
                left.count = opened.count;
                KeptEnumerations::keep(context.getOpHandlerContext(), opened.opener, opened.seconds, std::move(left));
            }
        });
    }

    // The objects an association's open delivered, in order, when taken
    // (none otherwise): those its values hold (a value of a class holds
    // none).
    static WSManUtil::ReplyItems<WXNSmrPtr<IWexaObject> > objectsOf(
        const WXNSmrPtr<qumo::MultiResponseCollection<WXNSmrPtr<IWexaValue> > >& values, bool taken);

    // The count a Pull or an optimized Enumerate asks the handler for:
    // count, but no more items than the request's MaxEnvelopeSize could
    // hold (no item is shorter than MIN_ITEM_BYTES), so that what a reply
    // cannot hold, and the adapter keeps, stays small.
    static const std::size_t MIN_ITEM_BYTES = 100;
    static WXNuint32 countWithin(const WXNSmrPtr<SOAPMessage>& request, uint64_t count);

    // What a Pull takes of what the adapter kept of its enumeration: the
    // items it answers first, those beyond its count, and whether the
    // handler's sequence ended after them.
    template <class T>
    struct PullKept {
        std::vector<T> first;
        std::vector<T> after;
        bool ended = false;
        bool lost = false;
        int64_t count = -1;
    };

    // Takes what was kept for op's context; op's count is lowered to what
    // the handler is still to give. Returns whether the handler is to be
    // asked: not when the sequence ended after the kept items, nor when
    // they were given up (op then holds the InvalidEnumerationContext
    // status in words).
    template <class T, class Op>
    static bool takeKept(Op& op, std::vector<T> KeptEnumerations::Kept::*items, PullKept<T>& kept)
    {
        KeptEnumerations::Kept taken;
        switch (KeptEnumerations::take(op.getEnumerationContext(), op.getAuthorization(), taken)) {
        case KeptEnumerations::NOTHING:
            return true;
        case KeptEnumerations::LOST:
            kept.lost = true;
            op.setErrorContext(WexaBaseException("", "PullOperation", "", givenUp(), 21));
            op.allowComplete();
            return false;
        case KeptEnumerations::TAKEN:
            break;
        }
        std::vector<T>& all = taken.*items;
        const std::size_t first = std::min<std::size_t>(op.getMaxObjectCount(), all.size());
        kept.first.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(first));
        kept.after.assign(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
        kept.ended = taken.ended;
        kept.count = taken.count;
        op.setMaxObjectCount(static_cast<WXNuint32>(op.getMaxObjectCount() - first));
        if (!kept.ended)
            return true;
        op.setEndOfSequence(true);
        op.setTotalCount(kept.count);
        op.allowComplete();
        return false;
    }

    // Writes a Pull's reply: the kept items first, then the handler's, as
    // many as the request's MaxEnvelopeSize holds; what it cannot hold is
    // kept for the next Pull. A first item that alone does not fit is the
    // EncodingLimit fault, and is kept all the same. Objects are written in
    // form with propertyList (null: all of each), names as their EPRs.
    template <class T, class Op>
    static void writePullResponse(WXNGenericHTTPOStream& ostr, Op& op,
                                  const WXNSmrPtr<qumo::MultiResponseCollection<T> >& response,
                                  const WXNSmrPtr<SOAPMessage>& request, WXNSmrPtr<SOAPMessage>& reply,
                                  WSManUtil::RESPONSE_TYPE form, const WSManUtil::NameListPtr& propertyList,
                                  const WSManUtil::EnumContext& context, PullKept<T>& kept,
                                  std::vector<T> KeptEnumerations::Kept::*field, const char* source)
    {
        const int status = response->waitForResponse();
        startReply(request, reply, status, op.getErrorContext());
        PullReplyStream out(ostr);
        streamReply(out, reply, source, [&] {
            const bool ended = op.getEndOfSequence();
            const int64_t count = status == 0 ? op.getTotalCount() : -1;
            answerEstimate(request, reply, count);
            PartialXMLPrint printer(request, reply->getEnvelope(), form, out, true);
            WSManUtil::ReplyItems<T> items;
            items.kept = std::move(kept.first);
            items.response = response;
            // Kept items beyond the count go on after this reply.
            streamItems(reply, printer, items, form, propertyList, context.encode(), ended && kept.after.empty());
            items.left.insert(items.left.end(), kept.after.begin(), kept.after.end());
            if (!items.left.empty()) {
                KeptEnumerations::Kept left;
                left.*field = std::move(items.left);
                left.ended = ended;
                left.count = op.getTotalCountAsked() ? count : -1;
                KeptEnumerations::keep(context.getOpHandlerContext(), op.getAuthorization(), context.getSeconds(),
                                       std::move(left));
            }
            if (printer.full() && printer.items() == 0)
                WSManUtil::refuseOversizeReply(reply, printer.limit(), printer.refusedLength(), true);
        });
    }

    // Runs write, which streams reply into out, then ends out: a failure
    // while nothing of the reply is on the wire is answered as its SOAP
    // fault (the InternalError fault for any other exception); after that
    // the HTTP message is abandoned and the failure logged from source.
    template <class Write>
    static void streamReply(PullReplyStream& out, const WXNSmrPtr<SOAPMessage>& reply, const char* source,
                            Write write)
    {
        try {
            write();
            out.flush();
        } catch (const SOAPException& e) {
            if (out.mayStillFault(source, WXNString(e.getMsg().c_str())))
                throw;
        } catch (...) {
            const SOAPString text = WSManUtil::describeCurrentException();
            if (out.mayStillFault(source, WXNString(text.c_str())))
                throw WSManUtil::createCodeException(reply, WSMAN_FAULT_INTERNAL_ERROR, 3, text);
        }
    }

private:
    EnumerationOperationSupport() = delete;

    // What the handler's open left: whether it ended the enumeration, for
    // whom it was opened, for how long a context lives (0: no limit) and
    // how many results the enumeration gives (-1: not known).
    struct Opened {
        bool ended;
        KeptEnumerations::Token opener;
        WXNuint32 seconds;
        int64_t count;
    };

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

    // The reply to request, with the operation's fault in it when it failed.
    static void startReply(const WXNSmrPtr<SOAPMessage>& request, WXNSmrPtr<SOAPMessage>& reply, int status,
                           const WXNSmrPtr<WexaBaseException>& error);
    // What a Pull is told of items the adapter gave up.
    static WXNString givenUp();
    // The response element of an enumeration reply, through WSManUtil:
    // objects in form with propertyList, names as their EPRs.
    static void streamItems(const WXNSmrPtr<SOAPMessage>& reply, PartialXMLPrint& printer,
                            WSManUtil::ReplyItems<WXNSmrPtr<IWexaObject> >& items, WSManUtil::RESPONSE_TYPE form,
                            const WSManUtil::NameListPtr& propertyList, const WXNString& context, bool ends);
    static void streamItems(const WXNSmrPtr<SOAPMessage>& reply, PartialXMLPrint& printer,
                            WSManUtil::ReplyItems<WXNSmrPtr<IWexaInstanceName> >& items, WSManUtil::RESPONSE_TYPE form,
                            const WSManUtil::NameListPtr& propertyList, const WXNString& context, bool ends);
    // Makes reply the answer of an optimized enumeration, with the
    // estimate count when the request asks for it.
    static void markOptimized(const WXNSmrPtr<SOAPMessage>& request, const WXNSmrPtr<SOAPMessage>& reply,
                              int64_t count);
    // CloseEnumerationOperationBase::closeFor, kept out of this header.
    static void closeEnumeration(IWexaOperationHandlerContext* handler, const WexaOperationBase& op,
                                 const WXNString& context, const char* source);
};

#endif
