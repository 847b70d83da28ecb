// The provider of the Kesto end-to-end test (built for the tests, never
// installed), in "root/kestotest": KTU_Admin.Id="users" with the methods
// CreateUser(Name, Password, Role), DeleteUser(Name),
// ChangeUserRole(Name, Role), ChangePassword(Name, Old, New),
// ResetPassword(Name, New), SetPasswordQuality(the seven values),
// GetPasswordQuality (the seven values as text), SetPasswordAge(Name, Age),
// GetPasswordAge(Name), and the certificate calls (data as hex text with
// its data type), each calling the loaded security manager's user manager
// with the caller's own token, so the manager's checks and messages reach
// the client; and KTU_Secret.Id="s", a class the roles file grants
// administrators only. Further classes register themselves (KtuSupport.h).
#include <cstdlib>
#include <mutex>
#include <string>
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
#include "ICertificateInfo.h"
#include "QumoCertificate.h"
#include "QumoSecurityManager.h"
#include "KtuSupport.h"
#include "WexaProviderArgument.h"

namespace {

using qumo::pf::Instance;
using qumo::pf::InstanceManager;

using ktu::KtuInstance;
using ktu::argument;

int number(const char* name, const WXNParameterList& in)
{
    const WXNString text = argument(name, in);
    return std::atoi(text.buffer() != nullptr ? text.buffer() : "0");
}

bool flag(const char* name, const WXNParameterList& in)
{
    return argument(name, in).equalsIgnoreCase("true");
}

// Certificate data travels as hex text of its bytes, with its data type.
QumoCertificate certificate(const WXNParameterList& in)
{
    const WXNString hex = argument("Data", in);
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.length(); i += 2)
        bytes += static_cast<char>(std::strtol(std::string(hex.buffer() + i, 2).c_str(), nullptr, 16));
    const WXNString pass = argument("Passphrase", in);
    return QumoCertificate(WXNSecureBuffer(bytes.data(), static_cast<uint32_t>(bytes.size())),
                           static_cast<qumo::security::SEC_PKI_DATA_TYPE>(number("Type", in)),
                           qumo::security::PKCS12Passphrases(pass, pass, pass));
}

WXNValue text(const std::string& value)
{
    return WXNValue(new CWexaValue(WXNString(value.c_str())));
}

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
            else if (method.equalsIgnoreCase("ChangePassword"))
                users->changePassword(argument("Name", in), argument("Old", in), argument("New", in), *caller);
            else if (method.equalsIgnoreCase("ResetPassword"))
                users->resetPassword(argument("Name", in), argument("New", in), *caller);
            else if (method.equalsIgnoreCase("SetPasswordQuality"))
                users->setPasswordQuality(number("ExpireAfter", in), number("MinimumLength", in),
                                          number("MaximumLength", in), flag("Special", in), flag("AlphaNumeric", in),
                                          flag("MixedCase", in), number("Count", in), *caller);
            else if (method.equalsIgnoreCase("SetPasswordAge"))
                users->setPasswordAge(argument("Name", in), number("Age", in), *caller);
            else if (method.equalsIgnoreCase("GetPasswordQuality"))
                return quality(*users, *caller);
            else if (method.equalsIgnoreCase("GetPasswordAge"))
                return text(std::to_string(users->getPasswordAge(argument("Name", in), *caller)));
            else if (method.equalsIgnoreCase("RegisterCertificate"))
                users->registerCertificate(certificate(in), argument("Role", in), *caller);
            else if (method.equalsIgnoreCase("ImportCertificate"))
                users->importCertificate(certificate(in), *caller);
            else if (method.equalsIgnoreCase("UnregisterCertificate"))
                users->unregisterCertificate(certificate(in), *caller);
            else if (method.equalsIgnoreCase("DeleteCertificate"))
                users->deleteCertificate(argument("Issuer", in), argument("Serial", in), *caller);
            else if (method.equalsIgnoreCase("MarkCertificateTrusted"))
                users->markCertificateTrusted(argument("Issuer", in), argument("Serial", in), flag("Trusted", in),
                                              *caller);
            else if (method.equalsIgnoreCase("ListCertificates"))
                return certificates(*users, *caller);
            status = 0;
        }
        return WXNValue(new CWexaValue(status, CWexaType::uint32));
    }

private:
    static WXNValue quality(qumo::security::IUserManager& users, const qumo::security::ISecurityToken& caller)
    {
        int expire = 0, minimum = 0, maximum = 0, count = 0;
        bool special = false, alphaNumeric = false, mixedCase = false;
        users.getPasswordQuality(expire, minimum, maximum, special, alphaNumeric, mixedCase, count, caller);
        auto word = [](bool b) { return std::string(b ? "true" : "false"); };
        return text(std::to_string(expire) + " " + std::to_string(minimum) + " " + std::to_string(maximum) + " " +
                    word(special) + " " + word(alphaNumeric) + " " + word(mixedCase) + " " + std::to_string(count));
    }
    // The store's identifiers, one per line.
    static WXNValue certificates(qumo::security::IUserManager& users, const qumo::security::ISecurityToken& caller)
    {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<qumo::security::ICertificateInfo> > > entries = users.listCertificates(caller);
        std::string ids;
        for (size_t i = 0; i < entries->entries(); ++i) {
            const WXNString id = entries->at(i)->getCertificateId();
            ids += std::string(id.buffer() != nullptr ? id.buffer() : "", id.length()) + ";";
        }
        return text(ids);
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
