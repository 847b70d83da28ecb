// qumo::isubp::CollectionAccessRule: who may create or delete filter
// collections and memberships, and delete the member subscriptions that the
// provider makes for a filter collection subscription. The caller decides,
// never the peer's address text: the server's own in-process calls pass
// (a transaction record without a client operation); a client passes when
// the setting "AllowClientFilterCollection" (category "Indication") is on,
// where it applies, or when the server's requestor access check grants the
// client's token the operation on the class in "interop"; a call without a
// transaction record is a client without a token.
//
// Stateless; reads the setting on every call; any thread.
#ifndef QUMO_ISUBP_COLLECTION_ACCESS_RULE_H
#define QUMO_ISUBP_COLLECTION_ACCESS_RULE_H

#include "IWexaTransaction.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class IQumoServer;

namespace isubp {

class CollectionAccessRule {
public:
    // The operation names of the access check.
    static const char* const CreateOperation;
    static const char* const DeleteOperation;

    // The setting, false when it is absent.
    static bool clientCollectionsAllowed();

    // A call that the server made for itself on its in-process road.
    static bool isServerCall(const WXNSmrPtr<IWexaTransaction>& transaction);

    // settingApplies: whether "AllowClientFilterCollection" lets every
    // client pass.
    static bool allows(const WXNSmrPtr<IWexaTransaction>& transaction, const WXNString& className,
                       const char* operation, bool settingApplies, const qumo::IQumoServer& server);

private:
    CollectionAccessRule();
};

}  // namespace isubp
}  // namespace qumo

#endif
