// Prints the clear text of the legacy security manager's accounts file of
// a run directory, read through the deciphering file stream with the
// run directory's installation key:
//
//   setupweb_accounts_dump CONFIG_DIR ACCOUNTS_FILE
//
// Exit status 0 when the file was read, 1 otherwise. The browser tests use
// it to see which accounts and roles the pages stored.
#include <stdio.h>
#include <stdlib.h>

#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "ConfigDirectoryLoader.h"
#include "ILogDestination.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SSLManager.h"
#include "WXNFileSecureIStream.h"
#include "WXNLog.h"

namespace {

// The reader's own lines are of no interest: they are dropped.
class NoLog : public qumo::log::ILogDestination {
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_NONE; }
    void setSeverity(Severity) override {}
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s CONFIG_DIR ACCOUNTS_FILE\n", argv[0]);
        return 2;
    }
    setenv("PELK_QUMO_DIR_CONFIG", argv[1], 1);
    WXNLog::Initialize(WXNLog::CIMOMLOG, new NoLog(), "cimomlog.txt");
    WXNLog::Initialize(WXNLog::SECURITYLOG, new NoLog(), "securitylog.txt");
    ConfigDirectoryLoader loader(QumoConfigManager::getInstance(), argv[1], "*_settings.xml");
    if (!loader.load(true)) {
        fprintf(stderr, "settings of %s not loaded\n", argv[1]);
        return 1;
    }
    QumoSecurityHelper::getInstance();
    // The cipher comes from the TLS adapter.
    std::unique_ptr<ISSLEntropy>(SSLManager::createEntropy(SSL_RAND_ALG_RANDOM));
    WXNFileSecureIStream in(argv[2], std::ios::in | std::ios::binary, 0);
    if (!in.is_open()) {
        fprintf(stderr, "%s not opened\n", argv[2]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::cout << text;
    return std::cout.good() ? 0 : 1;
}
