// qumo::LocalReferencesOperation: the in-process References: the association objects that refer to a source path stream into its collection as values. Server code builds it with the
// caller's security token and hands it straight to the operation handler
// (it has no handler context, so process never calls the handler), then
// reads the results from the object.
// bounds is the slot bound of its collection (0: unbounded); a caller that
// reads only after the handler call returns passes 0.
//
// Ownership: created with new and held through WXNSmrPtr, shared with the
// handler's provider threads. Thread-safety: that of its base.
#ifndef QUMO_LOCAL_REFERENCES_OPERATION_H
#define QUMO_LOCAL_REFERENCES_OPERATION_H

#include "ISecurityToken.h"
#include "IWexaInstanceName.h"
#include "WexaReferencesOperationBase.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPOStream;

namespace qumo {

class LocalReferencesOperation : public WexaReferencesOperationBase {
public:
    LocalReferencesOperation(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                             const WXNSmrPtr<qumo::security::ISecurityToken>& pToken, unsigned int bounds,
                             const WXNString& resultClass, const WXNString& role, bool classOrigin,
                             WXNSmrPtr<WXNValSlist<WXNString> > propertyList);
    ~LocalReferencesOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the results.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    LocalReferencesOperation(const LocalReferencesOperation&) = delete;
    LocalReferencesOperation& operator=(const LocalReferencesOperation&) = delete;
};

}  // namespace qumo

#endif
