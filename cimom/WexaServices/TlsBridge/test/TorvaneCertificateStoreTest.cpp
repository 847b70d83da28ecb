// The single certificate and the process's trusted-certificate store: the
// store file follows every change, duplicates and unknown certificates are
// refused with their log lines, and a failed save leaves memory as the file.
// The store is created once per process: each case runs in its own process
// (ctest), with its own store file.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "QumoConfigManager.h"
#include "TlsTestSupport.h"
#include "TorvaneCertificate.h"
#include "TorvaneCertificateStore.h"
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
    wxntest::TempDir dir;
    QumoConfigManager::getInstance()->setString("Security", "CertificatesDirectory",
                                                dir.path().c_str());
    QumoConfigManager::getInstance()->setString("Security", "SSLCAFile", "ca.pem");
    sectest::RecordingLog& log = tlstest::useNormalToolkit();
    const std::string storeFile = dir / "ca.pem";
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

    // The first use finds no file.
    TorvaneCertificateStore store;
    EXPECT_EQ(0u, store.list()->entries());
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
    wxntest::TempDir dir;
    QumoConfigManager::getInstance()->setString("Security", "CertificatesDirectory",
                                                dir.path().c_str());
    QumoConfigManager::getInstance()->setString("Security", "SSLCAFile", "ca.pem");
    sectest::RecordingLog& log = tlstest::useNormalToolkit();
    const std::string pemA = wxntest::readFile(makeCert(dir, "one"));
    const std::string pemB = wxntest::readFile(makeCert(dir, "two"));
    dir.write("ca.pem", "head\n" + pemA + "between\n" + pemB + pemA + "tail\n");
    TorvaneCertificateStore store;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > listed = store.list();
    ASSERT_EQ(2u, listed->entries());
    EXPECT_EQ("/O=Test/CN=two", std::string(listed->at(1)->getIssuerName().buffer()));
    EXPECT_TRUE(contains(logged(log), "Certificate already exists in the certificate store."));
}
