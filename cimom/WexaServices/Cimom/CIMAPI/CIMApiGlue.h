// The process-wide system digest: a credential text that marks the
// server's internal requests. It is empty until set, and an empty digest
// is no credential: a caller comparing a request's credential with it must
// treat the empty value as matching no request.
//
// Thread-safety: any thread may read and replace the digest; readers share
// a lock and a writer excludes them. The value lives until process exit.
#ifndef CIM_API_GLUE_H
#define CIM_API_GLUE_H

#include "WXNString.h"

// Replaces the digest.
void setSystemDigest(WXNString digest);
// A copy of the digest; empty before any setSystemDigest.
WXNString getSystemDigest();

#endif
