#include "CIMApiGlue.h"

#include "WXNReaderWriterLock.h"
#include "WXNReaderWriterLockGuard.h"

namespace {

WXNString nsSystemDigest;
WXNReaderWriterLock SystemDigestLock;

}  // namespace

void setSystemDigest(WXNString digest)
{
    WXNReaderWriterLockGuard guard(SystemDigestLock, WXNLOCKTYPE_WRITER);
    nsSystemDigest = digest;
}

WXNString getSystemDigest()
{
    WXNReaderWriterLockGuard guard(SystemDigestLock, WXNLOCKTYPE_READER);
    return WXNString(nsSystemDigest.isNull() ? "" : nsSystemDigest.data(), nsSystemDigest.length());
}
