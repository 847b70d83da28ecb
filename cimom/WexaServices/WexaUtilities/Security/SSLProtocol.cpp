#include "SSLProtocol.h"

#include "WXNLog.h"
#include "WXNTokenizer.h"

namespace qumo {
namespace security {

namespace {

const char WhiteSpace[] = " \t\n";

struct VersionEntry {
    const char* name;
    QUMO_SSL_SSL_METH server;  // the client method is one less
};

const VersionEntry Versions[] = {
    {"SSLv23", SSL_METH_SSLV23_SERVER}, {"SSLv3", SSL_METH_SSLV3_SERVER},
    {"TLSv1", SSL_METH_TLSV1_SERVER},   {"TLSv11", SSL_METH_TLSV11_SERVER},
    {"TLSv12", SSL_METH_TLSV12_SERVER},
};

struct OptionEntry {
    const char* name;
    QUMO_SSL_PROTOCOL_IMPL_OPTION option;
};

const OptionEntry Options[] = {
    {"NO_SSLv3", SSL_PROT_IMPL_SSL_OP_NO_SSLV3},
    {"NO_TLSv1", SSL_PROT_IMPL_SSL_OP_NO_TLSV1},
    {"NO_TLSv11", SSL_PROT_IMPL_SSL_OP_NO_TLSV11},
    {"NO_TLSv12", SSL_PROT_IMPL_SSL_OP_NO_TLSV12},
};

void trace(const WXNString& text)
{
    WXNLog::log("QUMO", text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

QUMO_SSL_SSL_METH forSide(QUMO_SSL_SSL_METH server, bool asClient)
{
    return asClient ? static_cast<QUMO_SSL_SSL_METH>(server - 1) : server;
}

}  // namespace

const WXNString SSLProtocol::SSL_DEFAULT_VERSION("SSLv23");
const WXNString SSLProtocol::SSL_DEFAULT_OPTIONS("NO_SSLv3,NO_TLSv1,NO_TLSv11");
const char* const SSLProtocol::SSL_OPTIONS_DELIMITER = ",";

void SSLProtocol::getVersion(const WXNString& version_str, const bool& asClient,
                             QUMO_SSL_SSL_METH& version)
{
    version = forSide(SSL_METH_SSLV23_SERVER, asClient);
    for (const VersionEntry& entry : Versions) {
        if (version_str.equalsIgnoreCase(entry.name)) {
            version = forSide(entry.server, asClient);
            return;
        }
    }
    trace("Invalid SSL protocol version: \"" + version_str + "\". Using default SSL protocol: \"" +
          SSL_DEFAULT_VERSION + "\"");
}

void SSLProtocol::getOptions(const WXNString& options_str,
                             std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION>& options_list)
{
    WXNTokenizer items(options_str);
    for (;;) {
        WXNString item = items(SSL_OPTIONS_DELIMITER);
        if (item.isNull())
            return;
        item.trim(WhiteSpace);
        bool known = false;
        for (const OptionEntry& entry : Options) {
            if (item.equalsIgnoreCase(entry.name)) {
                options_list.push_back(entry.option);
                known = true;
                break;
            }
        }
        if (!known)
            trace("Invalid SSL protocol option: \"" + item + "\".");
    }
}

}  // namespace security
}  // namespace qumo
