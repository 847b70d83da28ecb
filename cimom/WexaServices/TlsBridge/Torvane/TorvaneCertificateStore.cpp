#include "TorvaneCertificateStore.h"

#include "TorvaneCertificateStoreInstance.h"
#include "WXNReaderWriterLockGuard.h"

WXNReaderWriterLock TorvaneCertificateStore::lock;

WXNboolean TorvaneCertificateStore::add(const ICert& cert)
{
    WXNReaderWriterLockGuard guard(lock, WXNLOCKTYPE_WRITER);
    return TorvaneCertificateStoreInstance::getInstance()->add(cert, true);
}

WXNboolean TorvaneCertificateStore::remove(const WXNString& issuerName,
                                           const WXNBuffer& serialNumber)
{
    WXNReaderWriterLockGuard guard(lock, WXNLOCKTYPE_WRITER);
    return TorvaneCertificateStoreInstance::getInstance()->remove(issuerName, serialNumber, true);
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > TorvaneCertificateStore::list() const
{
    WXNReaderWriterLockGuard guard(lock, WXNLOCKTYPE_READER);
    return TorvaneCertificateStoreInstance::getInstance()->list();
}
