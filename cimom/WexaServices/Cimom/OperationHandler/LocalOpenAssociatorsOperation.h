// qumo::LocalOpenAssociatorsOperation: the in-process
// OpenAssociatorInstances. Server code builds it with the caller's security
// token and hands it straight to the operation handler's
// handleOpenAssociatorInstances (it has no handler context, so process
// never calls the handler), then reads the enumeration context, the end of
// sequence and the first objects from the object. Empty filters filter
// nothing; a null property list means all properties; an opTimeout of -1
// leaves the time-out absent.
//
// Ownership: created with new and held through WXNSmrPtr, shared with the
// handler. Thread-safety: that of its base.
#ifndef QUMO_LOCAL_OPEN_ASSOCIATORS_OPERATION_H
#define QUMO_LOCAL_OPEN_ASSOCIATORS_OPERATION_H

#include "ISecurityToken.h"
#include "IWexaInstanceName.h"
#include "OpenAssociatorInstancesOperationBase.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPOStream;

// The classic base's interface comes both plainly and shared; the handler
// reaches the object only through the pulled interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

namespace qumo {

class LocalOpenAssociatorsOperation : public OpenAssociatorInstancesOperationBase {
public:
    LocalOpenAssociatorsOperation(WXNString& ns, WXNString& classname,
                                  WXNSmrPtr<IWexaInstanceName>& sourceInstname,
                                  const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                                  const WXNString& resultClass, const WXNString& assocClass,
                                  const WXNString& role, const WXNString& resultRole, bool origin,
                                  WXNSmrPtr<WXNValSlist<WXNString> > propertyList, int opTimeout,
                                  bool continueOnError, int maxObjectCount);
    ~LocalOpenAssociatorsOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the results.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    LocalOpenAssociatorsOperation(const LocalOpenAssociatorsOperation&) = delete;
    LocalOpenAssociatorsOperation& operator=(const LocalOpenAssociatorsOperation&) = delete;
};

}  // namespace qumo

#pragma GCC diagnostic pop

#endif
