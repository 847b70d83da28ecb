// The subscription provider with a server that answers subscription and
// reference queries from the provider's own instance manager (as the
// in-process road does), a requestor access check the test decides, and
// builders of transactions and of the objects the creation tests need.
#ifndef ISD_TEST_SUPPORT_H
#define ISD_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "Class.h"
#include "IQumoClientInfo.h"
#include "IQumoServer.h"
#include "IWexaOperation.h"
#include "IWexaOperationContext.h"
#include "IndicationSubscriptionProviderTransaction.h"
#include "IscTestSupport.h"
#include "WexaTransactionInfo.h"

namespace isdtest {

using namespace isctest;

// Grants what the test says and records each question as
// "<authType> <namespace>:<class>.<operation>".
class GateServer : public qumo::IQumoServer {
public:
    bool checkRequestorAccess(const WXNString& authType, const WXNString& nameSpace,
                              const WXNString& className, const WXNString& opName,
                              const SecurityToken&, bool) const override
    {
        asked.push_back(str(authType) + " " + str(nameSpace) + ":" + str(className) + "." +
                        str(opName));
        return allow;
    }
    mutable std::vector<std::string> asked;
    bool allow = false;
};

// A network client's request as the operation handler records it.
class ClientOperation : public IWexaOperation {
public:
    WXNString getNameSpace() const override { return "interop"; }
    WXNString getClassName() const override { return "CIM_FilterCollection"; }
    void setErrorCode(int) override {}
    void setErrorContext(const WexaBaseException&) override {}
    WXNSmrPtr<qumo::security::ISecurityToken> getAuthorization() const override
    {
        return WXNSmrPtr<qumo::security::ISecurityToken>();
    }
    WXNSmrPtr<IWexaOperationContext> getContext() const override
    {
        return WXNSmrPtr<IWexaOperationContext>();
    }
    void setContext(WXNSmrPtr<IWexaOperationContext>) override {}
    WXNString getOperationName() const override { return "CreateInstance"; }
    WXNSmrPtr<IQumoClientInfo> getClientInfo() const override { return clientInfo; }
    void signalProcessCompletion() override {}
    bool waitForProcessCompletion(unsigned int) override { return true; }
    int getProviderTimeout() const override { return 0; }

    WXNSmrPtr<IQumoClientInfo> clientInfo;
};

// The server's class repository as far as the instance manager asks it:
// which class derives from which, by the provider's class records.
class HierarchyRepository : public IWexaRepository {
public:
    explicit HierarchyRepository(qumo::pf::InstanceManager& manager) : _manager(manager) {}
    bool isChildOf(const WXNString&, const WXNString& childClass,
                   const WXNString& parentClass) override
    {
        for (WXNSmrPtr<qumo::pf::Class> c = _manager.lookupClass(childClass); !c.IsNull();
             c = c->getBaseClass()) {
            if (c->getClassName().equalsIgnoreCase(parentClass))
                return true;
        }
        return false;
    }

private:
    qumo::pf::InstanceManager& _manager;
};

enum class Caller { Server, Client, NoRecord, NoTransaction };

inline WXNTransaction transactionOf(Caller caller,
                                    const WXNSmrPtr<IQumoClientInfo>& clientInfo = {})
{
    using qumo::isubp::IndicationSubscriptionProviderTransaction;
    WXNSmrPtr<WexaTransactionInfo> record;
    switch (caller) {
        case Caller::Server:
            record = new WexaTransactionInfo(WXNSmrPtr<IWexaOperation>(), 0);
            break;
        case Caller::Client: {
            ClientOperation* operation = new ClientOperation();
            operation->clientInfo = clientInfo;
            record = new WexaTransactionInfo(WXNSmrPtr<IWexaOperation>(operation), 0);
            break;
        }
        case Caller::NoRecord:
            break;
        case Caller::NoTransaction:
            return WXNTransaction();
    }
    return WXNTransaction(new IndicationSubscriptionProviderTransaction(record));
}

class Bench : public TestProvider {
public:
    Bench()
    {
        context->server = &gate;
        initialize(WXNSmrPtr<IWexaRepository>(new HierarchyRepository(getInstanceManager())));
        // The indication service the creations associate with.
        answers["CIM_IndicationService"] = listOf({indicationService("svc")});
    }
    // Class records and their subclasses hold each other: unlink the tree.
    ~Bench() override
    {
        for (const char* root :
             {"CIM_ManagedElement", "CIM_AbstractIndicationSubscription", "CIM_Dependency",
              "CIM_ServiceAffectsElement", "CIM_ElementCapabilities", "CIM_MemberOfCollection",
              "CIM_OwningCollectionElement", "CIM_ElementSettingData",
              "CIM_ElementConformsToProfile"})
            unlink(getInstanceManager().lookupClass(root));
    }
    static void unlink(WXNSmrPtr<qumo::pf::Class> cls)
    {
        if (cls.IsNull())
            return;
        cls->setBaseClass(WXNSmrPtr<qumo::pf::Class>());
        qumo::pf::Class::ClassList children = cls->getChildClasses();
        if (children.IsNull())
            return;
        WXNValSlistIterator<WXNSmrPtr<qumo::pf::Class>> it(*children);
        while (it())
            unlink(it.key());
        children->clear();
    }

    // The in-process road reaches this provider's own instances.
    ObjectList serverEnumerateInstances(const WXNString& nameSpace,
                                        const WXNString& className) override
    {
        if (className.equalsIgnoreCase("CIM_IndicationSubscription")) {
            requests.push_back("enumerate " + str(nameSpace) + " " + str(className));
            return getInstanceManager().enumerateInstances(className);
        }
        return TestProvider::serverEnumerateInstances(nameSpace, className);
    }
    ObjectList serverReferences(const WXNString& nameSpace,
                                const WXNSmrPtr<IWexaInstanceName>& path,
                                const WXNString& resultClass) override
    {
        requests.push_back("references " + str(nameSpace) + " " + str(path->getClassname()) + " " +
                           str(resultClass));
        if (!referencesError.empty())
            throw qumo::pf::Exception("server", referencesError.c_str(), 1);
        return getInstanceManager().references(path, resultClass, WXNString());
    }

    WXNInstanceName create(const WXNSmrPtr<IWexaObject>& request, Caller caller = Caller::Server)
    {
        return createInstance("interop", request, transactionOf(caller));
    }

    WXNInstanceName filter(const char* name,
                           const char* query = "SELECT * FROM CIM_AlertIndication")
    {
        return create(
            object("CIM_IndicationFilter",
                   {{"Name", text(name)}, {"Query", text(query)}, {"QueryLanguage", text("WQL")}}));
    }
    WXNInstanceName destination(const char* name, unsigned short persistence = 2,
                                bool sessionBased = false)
    {
        return create(object("CIM_ListenerDestinationCIMXML",
                             {{"Name", text(name)},
                              {"Destination", text("http://127.0.0.1:9999/listener")},
                              {"PersistenceType", u16(persistence)},
                              {"isSessionBased", flag(sessionBased)}}));
    }
    WXNInstanceName collection(const char* id)
    {
        return create(object("CIM_FilterCollection",
                             {{"InstanceID", text(id)}, {"CollectionName", text(id)}}));
    }
    WXNInstanceName member(const WXNInstanceName& collectionPath, const WXNInstanceName& filterPath)
    {
        return create(object("CIM_MemberOfCollection",
                             {{"Collection", ref(collectionPath)}, {"Member", ref(filterPath)}}));
    }
    WXNInstanceName subscription(const WXNInstanceName& filterPath,
                                 const WXNInstanceName& destinationPath, const char* info = "")
    {
        return create(object("CIM_IndicationSubscription", {{"Filter", ref(filterPath)},
                                                            {"Handler", ref(destinationPath)},
                                                            {"SubscriptionInfo", text(info)}}));
    }
    WXNInstanceName collectionSubscription(const WXNInstanceName& collectionPath,
                                           const WXNInstanceName& destinationPath,
                                           const char* info = "")
    {
        return create(
            object("CIM_FilterCollectionSubscription", {{"Filter", ref(collectionPath)},
                                                        {"Handler", ref(destinationPath)},
                                                        {"SubscriptionInfo", text(info)}}));
    }

    // The registered instance's property as text, "<none>" when missing.
    std::string property(const WXNInstanceName& path, const char* name)
    {
        WXNObject found = getInstanceManager().getInstance(path);
        if (found.IsNull())
            return "<unregistered>";
        WXNSmrPtr<IWexaProperty> p = found->getPropertyByName(WXNString(name), true);
        if (p.IsNull() || p->getValue().IsNull())
            return "<none>";
        WXNSmrPtr<IWexaValue> value = p->getValue();
        if (!value->getType().IsNull() && value->getType()->isReference())
            return str(value->getReference()->toString());
        return str(value->getAsString());
    }
    bool isRegistered(const WXNInstanceName& path)
    {
        return !getInstanceManager().getInstance(path).IsNull();
    }
    bool isStored(const WXNInstanceName& path) { return stored.count(str(path->toString())) != 0; }

    GateServer gate;
    std::string referencesError;
};

// The status and message of what the call throws; status -1 when it does
// not throw.
template <class Call>
std::pair<int, std::string> outcome(Call call)
{
    try {
        call();
    } catch (const WexaBaseException& e) {
        return std::make_pair(static_cast<int>(e.getCode()), str(e.getMessage()));
    }
    return std::make_pair(-1, std::string());
}

}  // namespace isdtest

#endif
