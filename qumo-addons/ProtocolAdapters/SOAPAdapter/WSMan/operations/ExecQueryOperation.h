// ExecQueryOperation: the WS-Management form of ExecQuery. An Enumerate on
// the all-classes resource URI runs the text of its Filter as a CQL query
// over every class, and is answered with one optimized EnumerateResponse
// holding every result and the end of the sequence; no enumeration stays
// open, so a later Pull has nothing to continue.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read and written on the request's thread; results
// arrive through the base's collection, which does the locking.
#ifndef WSMAN_EXEC_QUERY_OPERATION_H
#define WSMAN_EXEC_QUERY_OPERATION_H

#include "ExecQueryOperationBase.h"
#include "ISecurityToken.h"
#include "SOAPMessage.h"
#include "WXNQL_SelectList.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;
class WXNQL_Executable;
class WexaBaseException;

class ExecQueryOperation : public ExecQueryOperationBase {
public:
    // A request that cannot be read is recorded as a status, never thrown.
    ExecQueryOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<SOAPMessage>& requestMessage,
                       const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~ExecQueryOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& requestMessage);
    // Statuses a query does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    // Writes the reply, or throws its SOAP fault while none of it is out.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

    // A fault of the code with the text and detail URI; always throws.
    [[noreturn]] void sendException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& text, int code,
                                    const SOAPString& detailURI, int senderOrReceiver) const;
    // The select list of a parsed query, its entries, and whether every
    // entry is an aggregate; null, null and false for anything else.
    WXNSmrPtr<WXNQL_Executable> getSelectList(const WXNSmrPtr<WXNQL_Executable>& query) const;
    WXNQL_SelectList::EntryList getAggregateList(const WXNSmrPtr<WXNQL_Executable>& query) const;
    bool isAggregateResult(const WXNSmrPtr<WXNQL_Executable>& query) const;

    // The reply form's context text, for the tests.
    const WXNString& getEnumContextText() const { return m_enumContext; }

private:
    ExecQueryOperation(const ExecQueryOperation&) = delete;
    ExecQueryOperation& operator=(const ExecQueryOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNString m_enumContext;
    bool m_isSelectAll;
};

#endif
