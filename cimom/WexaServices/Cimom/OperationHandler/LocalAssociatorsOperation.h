// qumo::LocalAssociatorsOperation: the in-process Associators: the objects associated with a source path stream into its collection as values. Server code builds it with the
// caller's security token and hands it straight to the operation handler
// (it has no handler context, so process never calls the handler), then
// reads the results from the object.
// bounds is the slot bound of its collection (0: unbounded); a caller that
// reads only after the handler call returns passes 0.
//
// Ownership: created with new and held through WXNSmrPtr, shared with the
// handler's provider threads. Thread-safety: that of its base.
#ifndef QUMO_LOCAL_ASSOCIATORS_OPERATION_H
#define QUMO_LOCAL_ASSOCIATORS_OPERATION_H

#include "ISecurityToken.h"
#include "IWexaInstanceName.h"
#include "WexaAssociatorsOperationBase.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPOStream;

namespace qumo {

class LocalAssociatorsOperation : public WexaAssociatorsOperationBase {
public:
    LocalAssociatorsOperation(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                              const WXNSmrPtr<qumo::security::ISecurityToken>& pToken, unsigned int bounds,
                              const WXNString& assocClass, const WXNString& resultClass,
                              const WXNString& role, const WXNString& resultRole, bool classOrigin,
                              WXNSmrPtr<WXNValSlist<WXNString> > propertyList);
    ~LocalAssociatorsOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the results.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    LocalAssociatorsOperation(const LocalAssociatorsOperation&) = delete;
    LocalAssociatorsOperation& operator=(const LocalAssociatorsOperation&) = delete;
};

}  // namespace qumo

#endif
