// Certificates through a started security manager: the certificate manager
// over the toolkit's store, the mapping file's exact text and its reader,
// the mapping manager's rules, and certificate sign-in with its roles.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "KestoAuthenticator.h"
#include "KestoCertificateManager.h"
#include "KestoCertificateRoleMappingManager.h"
#include "KestoSecurityToken.h"
#include "KestoSecurityTokenService.h"
#include "KestoTestCertificate.h"
#include "KestoTestSupport.h"
#include "QumoCertificate.h"
#include "SecurityException.h"
#include "WXNFileSecureIStream.h"

using namespace qumo::security;
using namespace kestotest;

namespace {

std::string readClear(const std::string& path)
{
    WXNFileSecureIStream in(path.c_str(), std::ios::in | std::ios::binary, 0);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class KestoCertificateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install().freshToolkitDirectory();
        _manager = start();
        ForceCopySmrPtr(_authenticator, _manager->getAuthenticator());
        ForceCopySmrPtr(_tokens, _manager->getSecurityTokenService());
        install().takeLog();
    }
    void TearDown() override
    {
        _authenticator = WXNSmrPtr<KestoAuthenticator>();
        _tokens = WXNSmrPtr<KestoSecurityTokenService>();
        stop(_manager);
    }
    std::unique_ptr<KestoSecurityManager> _manager;
    WXNSmrPtr<KestoAuthenticator> _authenticator;
    WXNSmrPtr<KestoSecurityTokenService> _tokens;
    wxntest::TempDir _scratch;
};

TEST_F(KestoCertificateTest, TrustedAndMappedCertificatesSignInWithTheirRoles)
{
    TestCertificate client(_scratch.path(), "client");
    TestCertificate stranger(_scratch.path(), "stranger");
    ASSERT_TRUE(client.ok && stranger.ok);
    KestoCertificateManager certificates(_manager.get());
    KestoCertificateManager::ImportInfo imported = certificates.importPKIData(client.certificate(SEC_PKI_DATA_FORMAT_BASE64PEM));
    ASSERT_EQ(1u, imported->getPKIEntries().size());
    const KestoCertificateInfo info = certificates.toCertEntry(
        WXNSecureBuffer(client.der.data(), static_cast<uint32_t>(client.der.size())), SEC_PKI_DATA_FORMAT_BINARY);
    EXPECT_EQ(wxntest::str(info.getSerialNumber()) + "$" + wxntest::str(info.getIssuerName()),
              wxntest::str(info.getCertificateId()));
    EXPECT_EQ("O=Kesto Test,CN=client", wxntest::str(info.getSubjectName()));

    // Imported but not trusted: refused.
    EXPECT_FALSE(_authenticator->validateCertificate(client.certificate()));
    EXPECT_TRUE(_authenticator->authenticate_certificate(client.certificate()).IsNull());
    EXPECT_TRUE(contains(install().takeLog(), "KestoAuthenticator|4|Authentication failed"));

    certificates.markCertificateTrusted(info.getIssuerName(), info.getSerialNumber(), true);
    certificates.assignPurpose(info.getIssuerName(), info.getSerialNumber(), "");
    EXPECT_EQ("QUMO_CERTIFICATE_STORE",
              wxntest::str(certificates.listPurposeNames(info.getIssuerName(), info.getSerialNumber())->first()));
    EXPECT_EQ(1u, certificates.listCertificates()->entries());
    KestoCertificateRoleMappingManager::getInstance()->addCertRoleMapping(info.getCertificateId(), "monitor");

    WXNSmrPtr<ISecurityToken> token = _authenticator->authenticate_certificate(client.certificate());
    ASSERT_FALSE(token.IsNull());
    WXNString name;
    EXPECT_TRUE(token->getAttributeByName("qumo::security::userName", name));
    EXPECT_EQ(wxntest::str(info.getCertificateId()), wxntest::str(name));
    EXPECT_TRUE(_authenticator->authorize("root/cimv2", "CIM_ComputerSystem", "class", *token));
    EXPECT_FALSE(_authenticator->authorize("root/vantor/qumo", "CreateUser", "method", *token));
    WXNSmrPtr<WXNValSlist<WXNString> > roles = _tokens->getRoles(*token, *token);
    ASSERT_EQ(1u, roles->entries());
    EXPECT_EQ("monitor", wxntest::str(roles->first()));

    EXPECT_TRUE(_authenticator->authenticate_certificate(stranger.certificate()).IsNull());
    EXPECT_TRUE(contains(install().takeLog(), "KestoAuthenticator|4|Authentication failed"));
    EXPECT_FALSE(certificates.validateCertificate(QumoCertificate()));

    // A failure of the store is reported with the operation's prefix.
    try {
        certificates.listPurposeNames("CN=nobody", "01");
        FAIL();
    } catch (OperationFailedException& e) {
        EXPECT_EQ("The purposes of the certificate cannot be listed: the store holds no such certificate.",
                  wxntest::str(e.getMessage()));
    }
    KestoCertificateRoleMappingManager::getInstance()->deleteCertRoleMapping(info.getCertificateId(), "");
    certificates.deleteCertEntry(info.getIssuerName(), info.getSerialNumber());
    EXPECT_TRUE(certificates.listCertificates()->isEmpty());
}

TEST_F(KestoCertificateTest, ExpiryIsTheOnlyInvalidityThatCounts)
{
    TestCertificate fresh(_scratch.path(), "fresh");
    ASSERT_TRUE(fresh.ok);
    KestoCertificateManager certificates(_manager.get());
    const WXNSecureBuffer data(fresh.der.data(), static_cast<uint32_t>(fresh.der.size()));
    // Untrusted, yet not expired.
    EXPECT_TRUE(certificates.isCertificateValid(data, SEC_PKI_DATA_FORMAT_BINARY));
    // Unknown data types are read as DER.
    EXPECT_TRUE(certificates.isCertificateValid(data, static_cast<SEC_PKI_DATA_TYPE>(4)));
    const KestoCertificateInfo none = certificates.toCertEntry(WXNSecureBuffer("x", 1), SEC_PKI_DATA_FORMAT_BASE64PEM);
    EXPECT_EQ("", wxntest::str(none.getCertificateId()));
    EXPECT_EQ("", wxntest::str(none.getNotAfter()));
    try {
        certificates.toCertEntry(WXNSecureBuffer("x", 1), SEC_PKI_DATA_FORMAT_BINARY);
        FAIL();
    } catch (OperationFailedException& e) {
        EXPECT_EQ("The certificate data cannot be read: the data is not a DER certificate.", wxntest::str(e.getMessage()));
    }
}

TEST(KestoMappingFile, ExactTextEscapesAndReader)
{
    install();
    KestoCertificateRoleMappingHelper helper;
    KestoCertificateRoleMappingEntityList list(new WXNValSlist<WXNSmrPtr<KestoCertificateRoleMappingEntity> >());
    list->append(new KestoCertificateRoleMappingEntity("01$CN=a", "Monitor"));
    list->append(new KestoCertificateRoleMappingEntity("02$CN=<b> & \"c\"", "monitor"));
    list->append(new KestoCertificateRoleMappingEntity("03$CN=d", "nosuchrole"));
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CertRoleMapping>\n<CertRoles>\n"
        "<CertRole  name=\"administrator\" >\n<Users>\n</Users>\n</CertRole>\n"
        "<CertRole  name=\"manager\" >\n<Users>\n</Users>\n</CertRole>\n"
        "<CertRole  name=\"monitor\" >\n<Users>\n<User><Name>01$CN=a</Name></User>\n"
        "<User><Name>02$CN=&lt;b&gt; &amp; &quot;c&quot;</Name></User>\n</Users>\n</CertRole>\n"
        "<CertRole  name=\"securityadministrator\" >\n<Users>\n</Users>\n</CertRole>\n"
        "</CertRoles>\n</CertRoleMapping>";
    EXPECT_EQ(expected, wxntest::str(helper.convertToXML(list)));
    EXPECT_TRUE(helper.isRoleValid("MONITOR"));
    EXPECT_FALSE(helper.isRoleValid("auditor"));

    helper.writeKestoCertificateRoleMappingsToFile(list);
    const std::string path = install().configDirectory() + "/qumo-cert-role-mapping.xml";
    EXPECT_EQ(expected, readClear(path));
    EXPECT_EQ(std::string::npos, readAll(path).find("CertRoleMapping"));

    KestoCertificateRoleMappingEntityList back(new WXNValSlist<WXNSmrPtr<KestoCertificateRoleMappingEntity> >());
    loadCertificateRoleMappings(back);
    ASSERT_EQ(2u, back->entries());
    WXNString name, role;
    back->at(1)->getName(name);
    back->at(1)->getQumoRole(role);
    EXPECT_EQ("02$CN=<b> & \"c\"", wxntest::str(name));
    EXPECT_EQ("monitor", wxntest::str(role));
    EXPECT_TRUE(*back->at(0) == KestoCertificateRoleMappingEntity("01$CN=a", "MONITOR"));
    EXPECT_FALSE(*back->at(0) == KestoCertificateRoleMappingEntity("01$cn=a", "monitor"));

    // Without a configuration directory nothing is read or written.
    const std::string saved = ::getenv("PELK_QUMO_DIR_CONFIG");
    ::unsetenv("PELK_QUMO_DIR_CONFIG");
    EXPECT_THROW(helper.writeKestoCertificateRoleMappingsToFile(list), InvalidArgumentException);
    KestoCertificateRoleMappingEntityList none(new WXNValSlist<WXNSmrPtr<KestoCertificateRoleMappingEntity> >());
    loadCertificateRoleMappings(none);
    EXPECT_TRUE(none->isEmpty());
    ::setenv("PELK_QUMO_DIR_CONFIG", saved.c_str(), 1);
    EXPECT_TRUE(anyContains(install().takeLog(), "No certificate role mapping file is read"));
    std::remove(path.c_str());
}

TEST(KestoMappingManager, MatchingRulesAndAFailedWriteUndone)
{
    install();
    KestoCertificateRoleMappingManager* mappings = KestoCertificateRoleMappingManager::getInstance();
    mappings->addCertRoleMapping("abc", "monitor");
    mappings->addCertRoleMapping("ABC", "administrator");
    WXNSmrPtr<WXNValSlist<WXNString> > roles = mappings->getQumoRoles("Abc");
    ASSERT_EQ(2u, roles->entries());
    EXPECT_EQ("monitor", wxntest::str(roles->at(0)));
    EXPECT_EQ("administrator", wxntest::str(roles->at(1)));
    EXPECT_TRUE(mappings->getQumoRoles("nothing")->isEmpty());

    EXPECT_THROW(mappings->addCertRoleMapping("abc", "Monitor"), ObjectAlreadyExistsException);
    try {
        mappings->addCertRoleMapping("abc", "auditor");
        FAIL();
    } catch (ObjectDoesntExistException& e) {
        EXPECT_EQ("Invalid role mapping entity: auditor", wxntest::str(e.getMessage()));
    }
    try {
        mappings->deleteCertRoleMapping("ABC", "monitor");
        FAIL();
    } catch (ObjectDoesntExistException& e) {
        EXPECT_EQ("Cannot find certificate role mapping entity", wxntest::str(e.getMessage()));
    }
    mappings->updateCertRoleMapping("abc", "manager");
    EXPECT_EQ("manager", wxntest::str(mappings->getQumoRoles("abc")->first()));

    // The file cannot be written (its temporary name is taken by a
    // directory): the change is undone in memory too.
    const std::string blocker = install().configDirectory() + "/qumo-cert-role-mapping.xml.tmp";
    ASSERT_EQ(0, ::mkdir(blocker.c_str(), 0700));
    try {
        mappings->addCertRoleMapping("def", "monitor");
        FAIL();
    } catch (OperationFailedException& e) {
        EXPECT_EQ("Error writing to certificate role mapping file " + install().configDirectory() +
                      "/qumo-cert-role-mapping.xml",
                  wxntest::str(e.getMessage()));
    }
    EXPECT_THROW(mappings->deleteCertRoleMapping("abc", ""), OperationFailedException);
    ::rmdir(blocker.c_str());
    EXPECT_TRUE(mappings->getQumoRoles("def")->isEmpty());
    EXPECT_EQ(2u, mappings->getQumoRoles("abc")->entries());

    // What the file holds is what a new start reads.
    KestoCertificateRoleMappingEntityList reread(new WXNValSlist<WXNSmrPtr<KestoCertificateRoleMappingEntity> >());
    loadCertificateRoleMappings(reread);
    EXPECT_EQ(2u, reread->entries());
    mappings->deleteCertRoleMapping("abc", "");
    mappings->deleteCertRoleMapping("ABC", "");
    EXPECT_TRUE(mappings->getQumoRoles("abc")->isEmpty());
}

}  // namespace
