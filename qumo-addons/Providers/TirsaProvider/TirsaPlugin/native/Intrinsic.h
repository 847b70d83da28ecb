// Intrinsic: the calls of a native session (and of its instances) on the
// native provider. Each operation translates names, properties, parameters
// and values between the two models, runs one provider call inside a
// provider transaction of its own, drains collector results after the call
// has returned, trims instances to the requested properties and hands
// object-layer instances back. Repository fills the session's class cache.
//
// Made on the stack for one call; no locks.
#ifndef COM_VANTOR_PELK_TIRSA_NATIVE_INTRINSIC_H
#define COM_VANTOR_PELK_TIRSA_NATIVE_INTRINSIC_H

#include <set>
#include <string>

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaTransaction.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaTransactionInfo.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace qumo {
class IProvider;
namespace security {
class ISecurityToken;
}
}  // namespace qumo

namespace com::vantor::pelk::tirsa::api {
class InstanceCollector;
class ParameterSet;
class Property;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::native {

class Session;

class Intrinsic {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNString> > NPropertyList;

    struct StringLessIgnoreCase {
        bool operator()(const WXNString& a, const WXNString& b) const
        {
            return a.compareTo(b, 0) < 0;
        }
    };

    // One provider call's transaction, ended with the object. It carries
    // the caller of the request in progress on this thread, or the
    // server's own identity when no request is behind the call.
    class Transaction {
    public:
        Transaction(qumo::IProvider& provider, const WXNString& methodName,
                    const WXNString& className);
        virtual ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        const WXNSmrPtr<IWexaTransaction>& session() const { return transaction; }
        operator const WXNSmrPtr<IWexaTransaction>&() const { return transaction; }
        const WXNSmrPtr<WexaTransactionInfo>& info() const { return transactionInfo; }

        // The caller token of the request in progress on this thread, and
        // whether the call is the server's own (no request behind it).
        static WXNSmrPtr<qumo::security::ISecurityToken> caller(bool& serverOwnCall);

    private:
        qumo::IProvider& provider;
        WXNString methodName;
        WXNString className;
        WXNSmrPtr<WexaTransactionInfo> transactionInfo;
        WXNSmrPtr<IWexaTransaction> transaction;
    };

    // The property selection of one call.
    class PropertyList {
    public:
        explicit PropertyList(const api::PropertySet& constraints);

        const NPropertyList& getPropertiesIn() const { return n_propertiesIn; }
        // What the server is given: the requested names, or null (every
        // property) when the caller named none. An empty list would ask
        // for no property at all.
        NPropertyList forServer() const
        {
            return f_propertyIn == nullptr ? NPropertyList() : n_propertiesIn;
        }
        // consider: a property list asks for populated instances too.
        bool getAssurePopulated(bool consider) const;
        // The requested names that the object has, and its keys; the
        // unchanged (null) selection without a property list.
        const NPropertyList& filterProperties(IWexaObject& object);
        WXNSmrPtr<IWexaObject> filterInstance(const WXNSmrPtr<IWexaObject>& object);

    private:
        bool f_assurePopulated = true;
        const api::Property* f_propertyIn = nullptr;
        std::set<WXNString, StringLessIgnoreCase> n_propertiesIn2;
        NPropertyList n_propertiesIn;
        NPropertyList n_propertiesOut;
    };

    explicit Intrinsic(const Session& session);
    ~Intrinsic();
    Intrinsic(const Intrinsic&) = delete;
    Intrinsic& operator=(const Intrinsic&) = delete;

    // classFound tells whether the name's class is the session's.
    api::InstanceRef GetInstance(const std::string& name, const api::PropertySet& constraints,
                                 bool& classFound);
    void EnumerateInstances(api::InstanceCollector& collector, const api::ClassDef& type,
                            const api::PropertySet& constraints);
    void Associators(api::InstanceCollector& collector, const api::ConstInstanceRef& instance,
                     const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                     const std::string& role, const std::string& resultRole,
                     const api::PropertySet& constraints);
    void References(api::InstanceCollector& collector, const api::ConstInstanceRef& instance,
                    const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                    const std::string& role, const api::PropertySet& constraints);
    api::InstanceRef CreateInstance(const std::string& name);
    void DeleteInstance(const std::string& name);
    api::Value InvokeMethod(const api::Instance& instance, const std::string& methodName,
                            api::ParameterSet& parameters);
    void SetProperty(const api::Instance& instance, const std::string& propertyName,
                     const api::Value& value);
    // Fills the session's class cache; marks it filled first, so a load
    // that fails is not repeated.
    bool Repository();

    // Whether some reference of the association other than name is of
    // the class.
    static bool isRemoteClass(const std::string& name, const api::Instance& association,
                              const api::ClassDef& cls);

private:
    api::SessionRef session;
    const Session* native;
};

}  // namespace com::vantor::pelk::tirsa::native

#endif
