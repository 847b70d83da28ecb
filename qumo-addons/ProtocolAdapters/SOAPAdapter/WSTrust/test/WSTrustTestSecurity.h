// A security manager built only for the WS-Trust tests, never installed.
// Its interactive authentication asks over two rounds: first a text
// ("user") and a hidden ("password") credential, then a choice ("domain"
// of "local" and "directory"); alice / secret / directory succeeds. Its
// token service hands out the assertion set with setAssertion (in a
// server: the file named by the environment's WSTRUST_TEST_ASSERTION) and takes
// back only that text as valid. HTTP Basic lets in any user with the
// password "pw". The library is loaded by name through the
// "Security" "PluginName" setting.
#ifndef WSTRUST_TEST_SECURITY_H
#define WSTRUST_TEST_SECURITY_H

#include <string>

namespace wstrusttest {

// How startAuthentication answers.
enum StartMode {
    CHALLENGE = 0,       // the two rounds above
    SUCCEED_AT_ONCE = 1, // a context already authenticated
    FAIL_AT_ONCE = 2,    // a context already failed
    NO_CONTEXT = 3,      // null, as a manager without interactive login
    ODD_STATUS = 4,      // a context reporting status 7
    THROW_SECURITY = 5   // a SecurityException "locked out"
};

__attribute__((visibility("default"))) void setStartMode(StartMode mode);
__attribute__((visibility("default"))) void setAssertion(const std::string& assertion);
// The values the last update received, for the checks of what the adapter
// hands on ("name=value;" in name order; choices as "name=value#index;").
__attribute__((visibility("default"))) std::string lastUpdate();

}  // namespace wstrusttest

#endif
