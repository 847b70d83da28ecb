// Helpers shared by the TLS adapter's tests: the non-FIPS toolkit, hex
// texts, buffers as strings, running the openssl command (and making a
// certificate and key with it) and catching the plug-in's failures.
#ifndef TLS_TEST_SUPPORT_H
#define TLS_TEST_SUPPORT_H

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "QumoConfigManager.h"
#include "SecurityTestLog.h"
#include "TorvaneInstance.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WXNSecureBuffer.h"
#include "WexaBaseException.h"
#include "wxn_test_util.h"

namespace tlstest {

// Why PEM text that holds no certificate is refused.
const char PemRefusal[] =
    "the text holds no certificate in PEM form that can be read: give the whole block from \"-----BEGIN "
    "CERTIFICATE-----\" to \"-----END CERTIFICATE-----\" as it was issued";

// The toolkit in its normal mode, with the log lines recorded.
inline sectest::RecordingLog& useNormalToolkit()
{
    static sectest::RecordingLog* log = [] {
        sectest::RecordingLog* recording = new sectest::RecordingLog();
        QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", false);
        WXNLog::Initialize(WXNLog::CIMOMLOG, recording, "cimomlog.txt");
        TorvaneInstance::setFIPS140Mode(false);
        TorvaneInstance::getInstance();
        return recording;
    }();
    return *log;
}

inline std::string hex(const unsigned char* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

using wxntest::run;

// Whether openssl opens the enciphered key file with the pass phrase.
inline bool opensWith(const std::string& keyFile, const std::string& passphrase)
{
    int status = -1;
    run("openssl rsa -in " + keyFile + " -passin 'pass:" + passphrase + "' -noout 2>/dev/null",
        &status);
    return status == 0;
}

// "type|who|message" of the WexaBaseException that body throws, or
// "no exception".
inline std::string failure(const std::function<void()>& body)
{
    try {
        body();
    } catch (const WXNNetException& e) {
        return std::string("Network|") + e.GetMessageText().buffer();
    } catch (const WexaBaseException& e) {
        return std::string(e.getType().buffer()) + "|" + e.getWho().buffer() + "|" +
               e.getMessage().buffer();
    }
    return "no exception";
}

inline std::string text(const WXNSecureBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.buffer()), b.size());
}

inline WXNSecureBuffer bytes(const std::string& s)
{
    return WXNSecureBuffer(s.data(), static_cast<uint32_t>(s.size()));
}

// A self-signed certificate "<name>.pem" and its key "<name>.key" made by
// openssl in dir; with a pass phrase the key is traditional PEM under 3DES.
inline void makePair(const wxntest::TempDir& dir, const std::string& name, std::string& cert,
                     std::string& key, const std::string& passphrase = std::string())
{
    cert = dir / (name + ".pem");
    key = dir / (name + ".key");
    const std::string made = passphrase.empty() ? key : key + ".plain";
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=" + name +
                          " -keyout " + made + " -out " + cert + " 2>/dev/null";
    if (!passphrase.empty())
        command += " && openssl rsa -traditional -in " + made + " -des3 -passout pass:" +
                   passphrase + " -out " + key + " 2>/dev/null";
    int status = -1;
    run(command, &status);
    ASSERT_EQ(0, status);
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace tlstest

#endif
