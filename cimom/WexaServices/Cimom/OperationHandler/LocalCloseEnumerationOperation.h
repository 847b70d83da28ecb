// qumo::LocalCloseEnumerationOperation: the in-process CloseEnumeration:
// ends an open enumeration before its end of sequence. Server code builds it
// with the enumeration context and the caller's security token and hands it
// straight to the operation handler's handleCloseEnumeration (it has no
// handler context, so process never calls the handler), then reads the
// outcome through getErrorCode and getErrorContext.
//
// Ownership: created with new and held through WXNSmrPtr. Thread-safety:
// that of its base (one thread).
#ifndef QUMO_LOCAL_CLOSE_ENUMERATION_OPERATION_H
#define QUMO_LOCAL_CLOSE_ENUMERATION_OPERATION_H

#include "CloseEnumerationOperationBase.h"
#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNGenericHTTPOStream;

namespace qumo {

class LocalCloseEnumerationOperation : public CloseEnumerationOperationBase {
public:
    // Only the opener of an enumeration may close it, so the token is the
    // opener's.
    LocalCloseEnumerationOperation(const WXNString& sessionContext,
                                   const WXNSmrPtr<qumo::security::ISecurityToken>& pToken);
    ~LocalCloseEnumerationOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the outcome.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    LocalCloseEnumerationOperation(const LocalCloseEnumerationOperation&) = delete;
    LocalCloseEnumerationOperation& operator=(const LocalCloseEnumerationOperation&) = delete;
};

}  // namespace qumo

#endif
