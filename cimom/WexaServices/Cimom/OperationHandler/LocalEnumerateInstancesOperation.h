// qumo::LocalEnumerateInstancesOperation: the in-process EnumerateInstances:
// the instances of a class stream into its collection. Server code builds it
// with the caller's security token and hands it straight to the operation
// handler (it has no handler context, so process never calls the handler),
// then reads the results from the object.
// bounds is the slot bound of its collection (0: unbounded); a caller that
// reads only after the handler call returns passes 0. A query gathering the
// instances of one of its classes passes the client's query text and
// language, which reach the providers in the transaction record; a plain
// enumeration passes none.
//
// Ownership: created with new and held through WXNSmrPtr, shared with the
// handler's provider threads. Thread-safety: that of its base.
#ifndef QUMO_LOCAL_ENUMERATE_INSTANCES_OPERATION_H
#define QUMO_LOCAL_ENUMERATE_INSTANCES_OPERATION_H

#include "ISecurityToken.h"
#include "IWexaClientQueryOperation.h"
#include "IWexaInstanceName.h"
#include "WexaEnumerateInstancesOperationBase.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPOStream;

namespace qumo {

class LocalEnumerateInstancesOperation : public WexaEnumerateInstancesOperationBase,
                                         public IWexaClientQueryOperation {
public:
    LocalEnumerateInstancesOperation(const WXNString& ns, const WXNString& classname,
                                     const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                                     unsigned int bounds, bool deepInheritance, bool classOrigin,
                                     WXNSmrPtr<WXNValSlist<WXNString> > propertyList,
                                     const WXNString& clientQueryString = WXNString(),
                                     const WXNString& clientQueryLanguage = WXNString());
    ~LocalEnumerateInstancesOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the results.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

    const WXNString& getClientQueryString() const override;
    const WXNString& getClientQueryLanguage() const override;

private:
    LocalEnumerateInstancesOperation(const LocalEnumerateInstancesOperation&) = delete;
    LocalEnumerateInstancesOperation& operator=(const LocalEnumerateInstancesOperation&) = delete;

    const WXNString _clientQueryString;
    const WXNString _clientQueryLanguage;
};

}  // namespace qumo

#endif
