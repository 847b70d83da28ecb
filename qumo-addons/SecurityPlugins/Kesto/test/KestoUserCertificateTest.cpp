// The user manager's certificate operations through a started security
// manager: registration gives a client certificate its role, imports of a
// held certificate are refused unless PKCS#12, expired certificates are
// refused with nothing changed, unregistering removes the store entry and
// every mapping, and every operation needs its right.
#include <functional>

#include "KestoAuthenticator.h"
#include "KestoCertificateManager.h"
#include "KestoCertificateRoleMappingManager.h"
#include "KestoTestCertificate.h"
#include "KestoTestSupport.h"
#include "KestoUserManager.h"
#include "SecurityException.h"

using namespace qumo::security;
using namespace kestotest;

namespace {

class KestoUserCertificateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install().freshToolkitDirectory();
        _manager = start();
        ForceCopySmrPtr(_users, _manager->getUserManager());
        ForceCopySmrPtr(_authenticator, _manager->getAuthenticator());
        _admin = _authenticator->authenticate("admin", AdminPassword, "127.0.0.1");
        ASSERT_FALSE(_admin.IsNull());
        _users->createUser("mona", "mona-pass-1", "monitor", *_admin, -1);
        _mona = _authenticator->authenticate("mona", "mona-pass-1", "127.0.0.1");
        ASSERT_FALSE(_mona.IsNull());
        install().takeLog();
    }
    void TearDown() override
    {
        _admin = _mona = WXNSmrPtr<ISecurityToken>();
        _users = WXNSmrPtr<KestoUserManager>();
        _authenticator = WXNSmrPtr<KestoAuthenticator>();
        stop(_manager);
    }

    // The store's identifiers, in order.
    std::vector<std::string> store()
    {
        std::vector<std::string> ids;
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICertificateInfo> > > entries = _users->listCertificates(*_admin);
        for (size_t i = 0; i < entries->entries(); ++i)
            ids.push_back(wxntest::str(entries->at(i)->getCertificateId()));
        return ids;
    }
    KestoCertificateInfo info(const TestCertificate& cert)
    {
        KestoCertificateManager certificates(_manager.get());
        return certificates.toCertEntry(WXNSecureBuffer(cert.der.data(), static_cast<uint32_t>(cert.der.size())),
                                        SEC_PKI_DATA_FORMAT_BINARY);
    }
    std::vector<std::string> roles(const std::string& id)
    {
        std::vector<std::string> out;
        WXNSmrPtr<WXNValSlist<WXNString> > mapped =
            KestoCertificateRoleMappingManager::getInstance()->getQumoRoles(id.c_str());
        for (size_t i = 0; i < mapped->entries(); ++i)
            out.push_back(wxntest::str(mapped->at(i)));
        return out;
    }
    bool signsIn(const TestCertificate& cert)
    {
        return !_authenticator->authenticate_certificate(cert.certificate()).IsNull();
    }
    // The user manager's lines since the last call.
    Lines managerLines()
    {
        Lines out;
        for (const std::string& line : install().takeLog())
            if (line.compare(0, 17, "KestoUserManager|") == 0)
                out.push_back(line);
        return out;
    }
    template <class E, class F>
    std::string failure(F call)
    {
        try {
            call();
        } catch (E& e) {
            return wxntest::str(e.getMessage());
        }
        return "(no exception)";
    }

    std::unique_ptr<KestoSecurityManager> _manager;
    WXNSmrPtr<KestoUserManager> _users;
    WXNSmrPtr<KestoAuthenticator> _authenticator;
    WXNSmrPtr<ISecurityToken> _admin, _mona;
    wxntest::TempDir _scratch;
};

TEST_F(KestoUserCertificateTest, ARegisteredCertificateSignsInWithItsRoleUntilUnregistered)
{
    EXPECT_TRUE(store().empty());
    TestCertificate client(_scratch.path(), "client");
    ASSERT_TRUE(client.ok);
    const std::string id = wxntest::str(info(client).getCertificateId());
    EXPECT_FALSE(signsIn(client));

    _users->registerCertificate(client.certificate(SEC_PKI_DATA_FORMAT_BASE64PEM), "monitor", *_admin);
    EXPECT_EQ(Lines{}, managerLines());
    EXPECT_EQ(std::vector<std::string>{id}, store());
    EXPECT_EQ(std::vector<std::string>{"monitor"}, roles(id));
    WXNSmrPtr<ISecurityToken> token = _authenticator->authenticate_certificate(client.certificate());
    ASSERT_FALSE(token.IsNull());
    EXPECT_TRUE(_authenticator->authorize("root/cimv2", "CIM_ComputerSystem", "class", *token));
    EXPECT_FALSE(_authenticator->authorize("root/vantor/qumo", "CreateUser", "method", *token));

    // Again for another role: replaced in the store, mapped beside the first.
    _users->registerCertificate(client.certificate(), "administrator", *_admin);
    EXPECT_EQ((Lines{"KestoUserManager|2|Certificate already exists and will be replaced."}), managerLines());
    EXPECT_EQ(std::vector<std::string>{id}, store());
    EXPECT_EQ((std::vector<std::string>{"monitor", "administrator"}), roles(id));
    // A role it holds already: the mapping manager refuses after the import.
    EXPECT_NE("(no exception)", failure<ObjectAlreadyExistsException>([&] {
                  _users->registerCertificate(client.certificate(), "monitor", *_admin);
              }));

    _users->unregisterCertificate(client.certificate(SEC_PKI_DATA_FORMAT_BASE64PEM), *_admin);
    EXPECT_TRUE(store().empty());
    EXPECT_TRUE(roles(id).empty());
    EXPECT_FALSE(KestoCertificateRoleMappingManager::getInstance()->hasCertRoleMapping(id.c_str()));
    EXPECT_FALSE(signsIn(client));
    EXPECT_EQ("Unregister certificate failed: Certificate does not exist.",
              failure<ObjectDoesntExistException>([&] { _users->unregisterCertificate(client.certificate(), *_admin); }));
}

TEST_F(KestoUserCertificateTest, AHeldCertificateImportsAgainOnlyAsPkcs12)
{
    struct Case {
        const char* what;
        SEC_PKI_DATA_TYPE type;
    };
    const Case cases[] = {{"binary", SEC_PKI_DATA_FORMAT_BINARY},
                          {"base64", SEC_PKI_DATA_FORMAT_BASE64},
                          {"pem", SEC_PKI_DATA_FORMAT_BASE64PEM}};
    for (const Case& c : cases) {
        TestCertificate cert(_scratch.path(), c.what);
        ASSERT_TRUE(cert.ok);
        const size_t before = store().size();
        _users->importCertificate(cert.certificate(c.type), *_admin);
        EXPECT_EQ(before + 1, store().size()) << c.what;
        managerLines();
        EXPECT_EQ("Import certificate failed: Certificate already exists.",
                  failure<ObjectAlreadyExistsException>(
                      [&] { _users->importCertificate(cert.certificate(c.type), *_admin); }))
            << c.what;
        EXPECT_EQ((Lines{"KestoUserManager|2|Import certificate failed: Certificate already exists."}),
                  managerLines())
            << c.what;
        EXPECT_EQ(before + 1, store().size()) << c.what;
        // Imported, not trusted, not mapped.
        EXPECT_FALSE(signsIn(cert)) << c.what;
    }
    TestCertificate container(_scratch.path(), "container");
    ASSERT_TRUE(container.ok);
    const size_t before = store().size();
    _users->importCertificate(container.certificate(SEC_PKI_CONTAINER_TYPE_PKCS12), *_admin);
    _users->importCertificate(container.certificate(SEC_PKI_CONTAINER_TYPE_PKCS12), *_admin);
    EXPECT_EQ(before + 1, store().size());
    EXPECT_EQ(Lines{}, managerLines());

    // Unregistering a certificate that was only imported removes its entry
    // and asks for no mappings it never had.
    const std::string id = wxntest::str(info(container).getCertificateId());
    _users->unregisterCertificate(container.certificate(), *_admin);
    EXPECT_EQ(before, store().size());
    for (const std::string& held : store())
        EXPECT_NE(id, held);
    EXPECT_EQ(Lines{}, managerLines());
}

TEST_F(KestoUserCertificateTest, AnExpiredCertificateIsRefusedAndNothingChanges)
{
    TestCertificate held(_scratch.path(), "held");
    TestCertificate old(_scratch.path(), "old", "2", true);
    ASSERT_TRUE(held.ok && old.ok);
    _users->registerCertificate(held.certificate(), "monitor", *_admin);
    const std::vector<std::string> before = store();
    const std::string id = wxntest::str(info(old).getCertificateId());
    managerLines();
    for (SEC_PKI_DATA_TYPE type : {SEC_PKI_DATA_FORMAT_BINARY, SEC_PKI_DATA_FORMAT_BASE64PEM}) {
        EXPECT_EQ("Register certificate failed: the certificate has expired: register one that is valid now.",
                  failure<OperationFailedException>([&] {
                      _users->registerCertificate(old.certificate(type), "monitor", *_admin);
                  }));
        EXPECT_EQ(before, store());
        EXPECT_TRUE(roles(id).empty());
        EXPECT_EQ(Lines{}, managerLines());
        EXPECT_FALSE(signsIn(old));
    }
    // An import makes no such check.
    _users->importCertificate(old.certificate(), *_admin);
    EXPECT_EQ(before.size() + 1, store().size());
}

TEST_F(KestoUserCertificateTest, TrustPurposeAndDeletionOfStoreEntries)
{
    TestCertificate client(_scratch.path(), "client");
    ASSERT_TRUE(client.ok);
    _users->registerCertificate(client.certificate(), "monitor", *_admin);
    const KestoCertificateInfo entry = info(client);
    const WXNString issuer = entry.getIssuerName();
    const WXNString serial = entry.getSerialNumber();
    ASSERT_TRUE(signsIn(client));

    _users->markCertificateTrusted(issuer, serial, false, *_admin);
    EXPECT_FALSE(signsIn(client));
    _users->markCertificateTrusted(issuer, serial, true, *_admin);
    EXPECT_TRUE(signsIn(client));

    _users->assignPurpose(issuer, serial, "ClientAuthentication", *_admin);
    KestoCertificateManager certificates(_manager.get());
    WXNSmrPtr<WXNValSlist<WXNString> > purposes = certificates.listPurposeNames(issuer, serial);
    bool found = false;
    for (size_t i = 0; i < purposes->entries(); ++i)
        found = found || wxntest::str(purposes->at(i)) == "ClientAuthentication";
    EXPECT_TRUE(found);

    // The pair is matched exactly, letter case too.
    WXNString upper = issuer;
    upper.toUpper();
    ASSERT_NE(wxntest::str(issuer), wxntest::str(upper));
    EXPECT_EQ("Delete certificate failed: Certificate does not exist.",
              failure<ObjectDoesntExistException>([&] { _users->deleteCertificate(upper, serial, *_admin); }));
    EXPECT_EQ(1u, store().size());
    _users->deleteCertificate(issuer, serial, *_admin);
    EXPECT_TRUE(store().empty());
    // Deleting the entry leaves its mappings.
    EXPECT_EQ(std::vector<std::string>{"monitor"}, roles(wxntest::str(entry.getCertificateId())));
    EXPECT_FALSE(signsIn(client));
}

TEST_F(KestoUserCertificateTest, EveryOperationNeedsItsRight)
{
    TestCertificate client(_scratch.path(), "client");
    ASSERT_TRUE(client.ok);
    _users->importCertificate(client.certificate(), *_admin);
    const KestoCertificateInfo entry = info(client);
    const WXNString issuer = entry.getIssuerName();
    const WXNString serial = entry.getSerialNumber();
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {[&] { _users->registerCertificate(client.certificate(), "administrator", *_mona); },
         "Register certificate failed: Access Denied to perform this operation."},
        {[&] { _users->unregisterCertificate(client.certificate(), *_mona); },
         "Unregister certificate failed: Access Denied to perform this operation."},
        {[&] { _users->importCertificate(client.certificate(SEC_PKI_CONTAINER_TYPE_PKCS12), *_mona); },
         "Import certificate failed: Access Denied to perform this operation."},
        {[&] { _users->deleteCertificate(issuer, serial, *_mona); },
         "Delete certificate failed: Access Denied to perform this operation."},
        {[&] { _users->markCertificateTrusted(issuer, serial, true, *_mona); },
         "Mark certificate trusted/untrusted failed: Access Denied to perform this operation."},
        {[&] { _users->assignPurpose(issuer, serial, "x", *_mona); },
         "Assign certificate purpose failed: Access Denied to perform this operation."},
        {[&] { _users->listCertificates(*_mona); }, "List certificates failed: Access Denied to perform this operation."},
    };
    const std::vector<std::string> before = store();
    for (const Case& c : cases) {
        managerLines();
        EXPECT_EQ(c.message, failure<AccessDeniedException>(c.call));
        EXPECT_EQ((Lines{std::string("KestoUserManager|2|") + c.message}), managerLines());
    }
    EXPECT_EQ(before, store());
    EXPECT_TRUE(roles(wxntest::str(entry.getCertificateId())).empty());
    EXPECT_FALSE(signsIn(client));
}

}  // namespace
