// The server's client CIM API glue:
// - the process-wide CIM-XML client through which server-side code calls
//   this object manager (getCimApiInstance);
// - the process-wide system digest, a credential text that marks the
//   server's internal requests. It is empty until set, and an empty digest
//   is no credential: a caller comparing a request's credential with it
//   must treat the empty value as matching no request;
// - the lookup of the local storage-processor subsystem instance.
//
// Thread-safety: any thread may read and replace the digest (readers share
// a lock, a writer excludes them) and take the client, which is built once.
// The client and the digest live until process exit.
#ifndef CIM_API_GLUE_H
#define CIM_API_GLUE_H

#include "WXNSmrPtr.h"
#include "WXNString.h"

class CIMApi;
class IWexaInstanceName;
class IWexaObject;

// The process-wide client of this object manager (CIMApi::getInstance);
// the caller does not own it. The port configuration must have been handed
// to CIMApi::setPortInfo before the first call.
CIMApi* getCimApiInstance();

// Replaces the digest.
void setSystemDigest(WXNString digest);
// A copy of the digest; empty before any setSystemDigest.
WXNString getSystemDigest();

class CIMUtilities {
public:
    // Finds the "VQ_SPSubsystem" instance whose "UniqueKeyFromObject"
    // contains the storage system's serial number (without regard to case)
    // and stores its name and the instance in the two arguments; both stay
    // unchanged when none is found. Retries for about a minute while the
    // subsystems are not there yet, so the caller blocks that long. Errors
    // of the client and of the context handler reach the caller.
    static void GetSubsystemInstanceName(WXNSmrPtr<IWexaInstanceName>& subsystemInstanceName,
                                         WXNSmrPtr<IWexaObject>& subsystemObj);

private:
    CIMUtilities();
};

#endif
