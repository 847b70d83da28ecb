// CIMOMSecurityHelper: the storage system's domain security as the setup
// pages see it. This system has no domain security of its own, so it is
// never initialized, web access is never disabled and no global account
// can be made. Static members only; safe on any thread.
#ifndef CIMOM_SECURITY_HELPER_H
#define CIMOM_SECURITY_HELPER_H

#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaValue;

class CIMOMSecurityHelper {
public:
    static bool IsSecurityInitialized();
    static bool IsHTTPUIAccessDisabled();
    // Null: no account was made.
    static WXNSmrPtr<IWexaValue> createGlobalUser(const WXNString& userName,
                                                  const WXNString& password);

private:
    CIMOMSecurityHelper() = delete;
};

#endif
