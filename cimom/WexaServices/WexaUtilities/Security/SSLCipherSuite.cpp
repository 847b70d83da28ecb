#include "SSLCipherSuite.h"

#include "WXNLog.h"
#include "WXNTokenizer.h"

namespace qumo {
namespace security {

namespace {

const char WhiteSpace[] = " \t\n";

void trace(const WXNString& text)
{
    WXNLog::log("QUMO", text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

// Suites without encryption (NULL) or without an authenticated peer
// (anonymous ADH, AECDH).
bool isUnprotected(const WXNString& suite)
{
    const WXNString delimited = ":" + suite;
    return delimited.contains(":NULL-", 0) || delimited.contains("-NULL-", 0) ||
           delimited.contains(":ADH-", 0) || delimited.contains(":AECDH-", 0);
}

}  // namespace

const WXNString SSLCipherSuite::SSL_CIPHERSUITE_DEFAULT_LIST(
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256");

const char* const SSLCipherSuite::SSL_CIPHERSUITE_DELIMITER = ":";

const WXNString SSLCipherSuite::SSL_CIPHERSUITE_LIST(
    ":ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384"
    ":ECDH-ECDSA-AES128-GCM-SHA256:ECDH-ECDSA-AES256-GCM-SHA384"
    ":ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-GCM-SHA384"
    ":ECDH-RSA-AES128-GCM-SHA256:ECDH-RSA-AES256-GCM-SHA384"
    ":ECDHE-ECDSA-AES128-SHA256:ECDHE-ECDSA-AES256-SHA384"
    ":ECDH-ECDSA-AES128-SHA256:ECDH-ECDSA-AES256-SHA384"
    ":ECDHE-RSA-AES128-SHA256:ECDHE-RSA-AES256-SHA384"
    ":ECDH-RSA-AES128-SHA256:ECDH-RSA-AES256-SHA384"
    ":ECDH-ECDSA-NULL-SHA:ECDH-ECDSA-RC4-SHA:ECDH-ECDSA-DES-CBC3-SHA"
    ":ECDH-ECDSA-AES128-SHA:ECDH-ECDSA-AES256-SHA"
    ":ECDHE-ECDSA-NULL-SHA:ECDHE-ECDSA-RC4-SHA:ECDHE-ECDSA-DES-CBC3-SHA"
    ":ECDHE-ECDSA-AES128-SHA:ECDHE-ECDSA-AES256-SHA"
    ":ECDH-RSA-NULL-SHA:ECDH-RSA-RC4-SHA:ECDH-RSA-DES-CBC3-SHA"
    ":ECDH-RSA-AES128-SHA:ECDH-RSA-AES256-SHA"
    ":ECDHE-RSA-NULL-SHA:ECDHE-RSA-RC4-SHA:ECDHE-RSA-DES-CBC3-SHA"
    ":ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES256-SHA"
    ":AES128-GCM-SHA256:AES256-GCM-SHA384"
    ":EDH-RSA-AES128-GCM-SHA256:EDH-RSA-AES256-GCM-SHA384"
    ":EDH-DSS-AES128-GCM-SHA256:EDH-DSS-AES256-GCM-SHA384"
    ":ADH-AES128-GCM-SHA256:ADH-AES256-GCM-SHA384"
    ":AECDH-NULL-SHA:AECDH-RC4-SHA:AECDH-DES-CBC3-SHA:AECDH-AES128-SHA:AECDH-AES256-SHA"
    ":EDH-DSS-AES256-SHA:EDH-DSS-AES256-SHA256:EDH-RSA-AES256-SHA:EDH-RSA-AES256-SHA256"
    ":AES256-SHA:AES256-SHA256"
    ":EDH-DSS-AES128-SHA:EDH-DSS-AES128-SHA256:EDH-RSA-AES128-SHA:EDH-RSA-AES128-SHA256"
    ":AES128-SHA:AES128-SHA256"
    ":EDH-DSS-DES-CBC3-SHA:EDH-RSA-DES-CBC3-SHA:DES-CBC3-SHA"
    ":EDH-DSS-RC4-SHA:RC4-SHA:RC4-MD5"
    ":ADH-AES256-SHA:ADH-AES128-SHA:ADH-DES-CBC3-SHA:ADH-RC4-MD5"
    ":NULL-SHA:NULL-MD5:");

void SSLCipherSuite::validate(WXNString& cs)
{
    const WXNString given = cs;
    cs = WXNString();
    WXNTokenizer items(given);
    bool refused = false;
    for (;;) {
        WXNString item = items(SSL_CIPHERSUITE_DELIMITER);
        if (item.isNull())
            break;
        item.trim(WhiteSpace);
        const WXNString delimited = SSL_CIPHERSUITE_DELIMITER + item + SSL_CIPHERSUITE_DELIMITER;
        if (!SSL_CIPHERSUITE_LIST.contains(delimited, 0)) {
            trace("Invalid SSL cipher suite: \"" + item + "\".");
            continue;
        }
        if (isUnprotected(item)) {
            trace("Refused SSL cipher suite without encryption or peer authentication: \"" + item +
                  "\".");
            refused = true;
            continue;
        }
        if (!cs.isNull())
            cs += SSL_CIPHERSUITE_DELIMITER;
        cs += item;
    }
    // A list that names an unprotected suite is refused whole: what is left
    // of it is not what the administrator meant.
    if (refused || cs.isNull()) {
        cs = SSL_CIPHERSUITE_DEFAULT_LIST;
        trace("Using default cipher suite list.");
    }
}

}  // namespace security
}  // namespace qumo
