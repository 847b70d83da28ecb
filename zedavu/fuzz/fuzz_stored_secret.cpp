// libFuzzer target for stored secret texts as a settings file may hold them:
// the decoder of the "#length#TYPE#hex" form, the masked display, the clear
// value, and the decryption of stored forms under a key made at start in a
// directory of the fuzzer's own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "CI_BlackString_U.h"
#include "CI_CryptoPtr_U.h"
#include "CI_Encryptor_U.h"
#include "CI_Exception.h"
#include "CI_String.h"

namespace {

CI_Encryptor_U* encryptor;
CI_CryptoPtr_U* crypto;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char dir[] = "/tmp/fuzz_stored_secret.XXXXXX";
    if (mkdtemp(dir) == nullptr)
        std::abort();
    std::string key = std::string(dir) + "/imk.dat";
    setenv("DV_KEYFILE", key.c_str(), 1);
    encryptor = new CI_Encryptor_U(CI_String("fuzz application"));
    crypto = new CI_CryptoPtr_U(CI_String("fuzz application"));
    (void)crypto->get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    CI_String text(reinterpret_cast<char const*>(data), size);
    try {
        CI_Encryptor_U::Type t = CI_Encryptor_U::STRING;
        size_t length = 0;
        CI_String payload = CI_Encryptor_U::stripType(text, t, length);
        CI_String shown = encryptor->visible(text);
        if (t == CI_Encryptor_U::ENCRYPTED && shown.length() > payload.length())
            std::abort();
        (void)encryptor->cleartext(text);
    } catch (CI_Exception const&) {
    }
    CI_RedString_U clear = CI_BlackString_U(text).decrypt(*crypto);
    if (clear.length() > text.length() && !(clear == CI_BlackString_U::invalidString))
        std::abort();
    return 0;
}
