// CIMOMDirectoryHelper: the storage domain's directory as the setup pages
// see it. No directory provider serves this system, so the system is in
// no domain, has no peer, and every directory operation gives no result
// object. Static members only; safe on any thread.
#ifndef CIMOM_DIRECTORY_HELPER_H
#define CIMOM_DIRECTORY_HELPER_H

#include <vector>

#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaValue;

class CIMOMDirectoryHelper {
public:
    static bool isInDomain();
    static bool isPeerExsit();
    static WXNSmrPtr<IWexaValue> destroyPeerDirectory(const WXNString& digest);
    static WXNSmrPtr<IWexaValue> destroyLocalDirectory();
    static WXNSmrPtr<IWexaValue> createDomain();
    static int numberOfSystemsInDomain();
    static WXNSmrPtr<IWexaValue> destroyLocalDirectoryClientData();
    static bool hasClientData();
    // The storage system's local and global account files under the common
    // directory, or relative names when none is set; the resets remove them.
    static void accountFiles(const WXNString& common, WXNString& local, WXNString& global);
    // What removing one account file did: error is 0 once it is removed,
    // else the reason's number; a file that was not there is left alone.
    struct Removal {
        WXNString file;
        bool existed;
        int error;
    };
    // Removes each file that exists, in order.
    static std::vector<Removal> removeAccountFiles(const std::vector<WXNString>& files);

private:
    CIMOMDirectoryHelper() = delete;
};

#endif
