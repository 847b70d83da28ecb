// TorvaneCertificateStoreInstance: the process's one store of trusted
// certificates, kept in memory in insertion order and in one file of
// concatenated PEM certificates (the key tool's CA store file). Created
// once on first use, loading the file; memory is the master from then on,
// and every change rewrites the whole file through a temporary file.
//
// Takes no lock itself: TorvaneCertificateStore's reader/writer lock guards
// every call. Failures are logged and reported by the result.
#ifndef TORVANE_CERTIFICATE_STORE_INSTANCE_H
#define TORVANE_CERTIFICATE_STORE_INSTANCE_H

#include <mutex>

#include "ICert.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct x509_st X509;

class TorvaneCertificateStoreInstance {
public:
    static const char* const CERTIFICATE_HEADER;
    static const char* const CERTIFICATE_FOOTER;

    // Creates the store on first call; its construction failure is thrown
    // and retried by the next call.
    static TorvaneCertificateStoreInstance* getInstance();

    WXNboolean add(const ICert& cert, bool save);
    WXNboolean remove(const WXNString& issuerName, const WXNBuffer& serialNumber, bool save);
    // Independent copies, in insertion order; never null.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > list() const;

    WXNboolean loadFromFile();
    WXNboolean saveToFile();

    virtual ~TorvaneCertificateStoreInstance();

private:
    TorvaneCertificateStoreInstance();
    static void createInstance();
    void initialize();

    OSSL_LIB_CTX* lib_ctx;
    WXNSmrPtr<WXNValSlist<X509*> > cert_list;

    static TorvaneCertificateStoreInstance* instance;
    static std::mutex once;

    TorvaneCertificateStoreInstance(const TorvaneCertificateStoreInstance&) = delete;
    TorvaneCertificateStoreInstance& operator=(const TorvaneCertificateStoreInstance&) = delete;
};

#endif
