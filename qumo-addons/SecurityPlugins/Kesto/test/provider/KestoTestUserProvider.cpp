// The provider of the Kesto end-to-end test (built for the tests, never
// installed), in "root/kestotest": KTU_Admin.Id="users" with the methods
// CreateUser(Name, Password, Role), DeleteUser(Name) and
// ChangeUserRole(Name, Role), each calling the loaded security manager's
// user manager with the caller's own token, so the manager's checks and
// messages reach the client; and KTU_Secret.Id="s", a class the roles file
// grants administrators only.
#include <mutex>
#include <vector>

#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Class.h"
#include "Helper.h"
#include "ISecurityToken.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "InstanceName.h"
#include "Provider.h"
#include "ProviderCallRequestor.h"
#include "QumoSecurityManager.h"
#include "KtuSupport.h"
#include "WexaProviderArgument.h"

namespace {

using qumo::pf::Instance;
using qumo::pf::InstanceManager;
using ktu::KtuInstance;
using ktu::argument;

// The server's security exceptions leave the method as the call's error.
class KtuAdmin : public KtuInstance {
public:
    explicit KtuAdmin(InstanceManager& owner) : KtuInstance(owner, "KTU_Admin", "users") {}
    WXNValue executeMethod(const WXNString& method, WXNParameterList in, WXNParameterList&,
                           const WXNTransaction&) override
    {
        WXNSmrPtr<qumo::security::ISecurityManager> security = qumo::security::QumoSecurityManager::getSecurityManager();
        WXNSmrPtr<qumo::security::IUserManager> users = security->getUserManager();
        WXNSmrPtr<qumo::security::ISecurityToken> caller = ProviderCallRequestor::getToken();
        unsigned int status = 1;
        if (!users.IsNull() && !caller.IsNull()) {
            if (method.equalsIgnoreCase("CreateUser"))
                users->createUser(argument("Name", in), argument("Password", in), argument("Role", in), *caller, -1);
            else if (method.equalsIgnoreCase("DeleteUser"))
                users->deleteUser(argument("Name", in), *caller);
            else if (method.equalsIgnoreCase("ChangeUserRole"))
                users->changeUserRole(argument("Name", in), argument("Role", in), *caller);
            status = 0;
        }
        return WXNValue(new CWexaValue(status, CWexaType::uint32));
    }
};

class KestoTestUserProvider : public qumo::pf::Provider {
public:
    KestoTestUserProvider()
    {
        InstanceManager& manager = getInstanceManager();
        manager.registerClass(WXNSmrPtr<qumo::pf::Class>(new qumo::pf::Class("KTU_Admin", nullptr, nullptr, false, nullptr)));
        manager.registerClass(WXNSmrPtr<qumo::pf::Class>(new qumo::pf::Class("KTU_Secret", nullptr, nullptr, false, nullptr)));
        manager.registerInstance(WXNSmrPtr<Instance>(new KtuAdmin(manager)));
        manager.registerInstance(WXNSmrPtr<Instance>(new KtuInstance(manager, "KTU_Secret", "s")));
        for (ktu::Registrar add : ktu::registrars())
            add(manager);
    }
    WXNTransaction startTransaction(WXNSmrPtr<WexaTransactionInfo>) override { return WXNTransaction(); }
    void endTransaction(WXNTransaction) override {}
    void startup() override {}
    void postStartup() override {}
    void shutdown() override {}
    bool getVersion(WXNString& version) override
    {
        version = "1.0.0";
        return true;
    }
    WXNString getProviderName() override { return WXNString("KestoTestUserProvider"); }
    void logAuditInfo(const WXNValue&, const WXNTransaction&, const WXNInstanceName&, const WXNString&) override {}
};

std::mutex g_lock;
KestoTestUserProvider* g_provider = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaKestoTestUserProvider(WexaProviderArgument*)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_provider == nullptr)
        g_provider = new KestoTestUserProvider();
    return g_provider;
}

extern "C" __attribute__((visibility("default"))) void deleteWexaKestoTestUserProvider()
{
    std::lock_guard<std::mutex> guard(g_lock);
    delete g_provider;
    g_provider = nullptr;
}
