// The single certificate and the process's trusted-certificate store: the
// store file follows every change, duplicates and unknown certificates are
// refused with their log lines, and a failed save leaves memory as the file.
// The store and the certificate directory are the process's own, made once:
// the cases share one directory, each with a store file of its own.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "QumoConfigManager.h"
#include "TlsTestSupport.h"
#include "TorvaneCertificate.h"
#include "TorvaneCertificateStore.h"
#include "TorvaneCertificateStoreInstance.h"
#include "wxn_test_util.h"

using tlstest::contains;
using tlstest::text;

namespace {

std::string logged(sectest::RecordingLog& log)
{
    std::string all;
    for (const std::string& line : log.take())
        all += line + "\n";
    return all;
}

// The security settings read the certificate directory once per process.
const wxntest::TempDir& certificatesDirectory()
{
    static const wxntest::TempDir dir;
    return dir;
}

// Points the store at <store> in the process's certificate directory.
const wxntest::TempDir& useStoreFile(const char* store)
{
    const wxntest::TempDir& dir = certificatesDirectory();
    QumoConfigManager::getInstance()->setString("Security", "CertificatesDirectory",
                                                dir.path().c_str());
    QumoConfigManager::getInstance()->setString("Security", "SSLCAFile", store);
    return dir;
}

std::string makeCert(const wxntest::TempDir& dir, const std::string& name)
{
    const std::string cert = dir / (name + ".pem");
    int status = -1;
    tlstest::run("openssl req -x509 -newkey rsa:2048 -nodes -subj /O=Test/CN=" + name +
                     " -keyout " + cert + ".key -out " + cert + " 2>/dev/null",
                 &status);
    EXPECT_EQ(0, status);
    return cert;
}

}  // namespace

TEST(TorvaneCertificateStore, FileFollowsEveryChange)
{
    const wxntest::TempDir& dir = useStoreFile("follow.pem");
    sectest::RecordingLog& log = tlstest::useNormalToolkit();
    const std::string storeFile = dir / "follow.pem";
    const std::string pemA = wxntest::readFile(makeCert(dir, "alpha"));
    const std::string pemB = wxntest::readFile(makeCert(dir, "beta"));

    // A certificate read as DER writes back as the same PEM block.
    const std::string derFile = dir / "alpha.der";
    tlstest::run("openssl x509 -in " + dir / "alpha.pem" + " -outform DER -out " + derFile);
    TorvaneCertificate alpha(derFile.c_str(), CERT_FORMAT_BINARY);
    WXNSecureBuffer pem;
    alpha.get(pem, CERT_FORMAT_PEM);
    EXPECT_EQ(pemA, text(pem));
    TorvaneCertificate beta(WXNSecureBuffer(pemB.data(), static_cast<uint32_t>(pemB.size())),
                            CERT_FORMAT_PEM);
    EXPECT_EQ("/O=Test/CN=alpha", std::string(alpha.getIssuerName().buffer()));

    // Loading finds no file.
    TorvaneCertificateStore store;
    EXPECT_EQ(0u, store.list()->entries());
    log.take();
    EXPECT_FALSE(TorvaneCertificateStoreInstance::getInstance()->loadFromFile());
    EXPECT_TRUE(contains(logged(log), "Exception while loading certificate store: "));

    ASSERT_TRUE(store.add(alpha));
    EXPECT_EQ(pemA, wxntest::readFile(storeFile));
    ASSERT_TRUE(store.add(beta));
    EXPECT_EQ(pemA + pemB, wxntest::readFile(storeFile));
    log.take();
    EXPECT_TRUE(store.add(alpha));
    EXPECT_TRUE(contains(logged(log), "Certificate already exists in the certificate store."));
    EXPECT_EQ(pemA + pemB, wxntest::readFile(storeFile));

    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > listed = store.list();
    ASSERT_EQ(2u, listed->entries());
    EXPECT_EQ("/O=Test/CN=beta", std::string(listed->at(1)->getIssuerName().buffer()));
    EXPECT_TRUE(listed->at(0)->getSerialNumber() == alpha.getSerialNumber());

    // Unknown serial numbers and unparsable names are refused.
    const unsigned char other[] = {1, 2, 3};
    EXPECT_FALSE(store.remove(alpha.getIssuerName(), WXNBuffer(other, sizeof(other))));
    EXPECT_TRUE(contains(logged(log), "Certificate does not exist in the certificate store."));
    EXPECT_FALSE(store.remove("not a name", alpha.getSerialNumber()));
    EXPECT_TRUE(contains(logged(log),
                         "Error retrieving the issuer name from the string. Error code: "));

    ASSERT_TRUE(store.remove(alpha.getIssuerName(), alpha.getSerialNumber()));
    EXPECT_EQ(pemB, wxntest::readFile(storeFile));
    ASSERT_TRUE(store.remove(beta.getIssuerName(), beta.getSerialNumber()));
    struct stat info;
    ASSERT_EQ(0, stat(storeFile.c_str(), &info));
    EXPECT_EQ(0, info.st_size);

    // A store file that cannot be replaced: the add is taken back.
    ASSERT_EQ(0, unlink(storeFile.c_str()));
    ASSERT_EQ(0, mkdir(storeFile.c_str(), 0700));
    log.take();
    EXPECT_FALSE(store.add(alpha));
    const std::string lines = logged(log);
    EXPECT_TRUE(contains(lines, "Error saving changes to the certificate store file.")) << lines;
    EXPECT_EQ(0u, store.list()->entries());
    rmdir(storeFile.c_str());
}

TEST(TorvaneCertificateStore, LoadSkipsTextAndDuplicates)
{
    const wxntest::TempDir& dir = useStoreFile("load.pem");
    sectest::RecordingLog& log = tlstest::useNormalToolkit();
    // The store is made (empty: no file yet) before the file is loaded.
    TorvaneCertificateStore store;
    ASSERT_EQ(0u, store.list()->entries());
    const std::string pemA = wxntest::readFile(makeCert(dir, "one"));
    const std::string pemB = wxntest::readFile(makeCert(dir, "two"));
    dir.write("load.pem", "head\n" + pemA + "between\n" + pemB + pemA + "tail\n");
    log.take();
    EXPECT_TRUE(TorvaneCertificateStoreInstance::getInstance()->loadFromFile());
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > listed = store.list();
    ASSERT_EQ(2u, listed->entries());
    EXPECT_EQ("/O=Test/CN=two", std::string(listed->at(1)->getIssuerName().buffer()));
    EXPECT_TRUE(contains(logged(log), "Certificate already exists in the certificate store."));
}
