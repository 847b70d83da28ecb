// TorvaneCertificateStore: a stateless handle on the process's one trusted-
// certificate store. Every operation holds the class-wide reader/writer
// lock (list reads, add and remove write) for the whole call, so handles
// may be used from any thread. The store is created by the first operation.
#ifndef TORVANE_CERTIFICATE_STORE_H
#define TORVANE_CERTIFICATE_STORE_H

#include "ICertificateStore.h"
#include "WXNReaderWriterLock.h"

class TorvaneCertificateStore : public ICertificateStore {
public:
    TorvaneCertificateStore() {}
    virtual ~TorvaneCertificateStore() {}

    virtual WXNboolean add(const ICert& cert);
    virtual WXNboolean remove(const WXNString& issuerName, const WXNBuffer& serialNumber);
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > list() const;

private:
    static WXNReaderWriterLock lock;
};

#endif
