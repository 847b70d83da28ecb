// qumo::QumoCommunicationThread: the default peer communication of a
// stand-alone node: there is no peer, so no thread is started, no
// connection is taken over and no socket is made. Owned by
// QumoContextManager; stateless, callable from any thread.
// Hooks carry no "override" so that they bind as the contract grows.
#ifndef QUMO_QUMOCOMMUNICATIONTHREAD_H
#define QUMO_QUMOCOMMUNICATIONTHREAD_H

#include "ContextHandlerRecords.h"
#include "IQumoCommunicationThread.h"
#include "WXNString.h"

namespace qumo {

class QumoCommunicationThread : public virtual IQumoCommunicationThread {
public:
    QumoCommunicationThread();
    ~QumoCommunicationThread();

    virtual void Initialize();
    virtual void StartListenerThread();
    virtual void StopListenerThread();
    // True: nothing to prepare.
    virtual bool InitRasThread();
    virtual void StartRasThread();
    // False: the HTTP server serves the connection itself.
    virtual bool HandleRequest(WXNGenericHTTPIStream* istr, WXNGenericHTTPOStream* ostr);
    virtual void execute();
    // False: no address needs a socket of this handler.
    virtual bool IsCustomSocket(const WXNString& address);
    // 0, *socket untouched.
    virtual int InitializeSocket(WXNSocket** socket, const WXNString& address, int port,
                                 bool secure);
    // A null string: addresses are not translated.
    virtual WXNString GetTranslatedSocketAddress(const WXNString& address);
    // Always null: this handler keeps no record.
    virtual QumoCommunicationThreadImp* GetHandlerImp();

private:
    QumoCommunicationThread(const QumoCommunicationThread&);
    QumoCommunicationThread& operator=(const QumoCommunicationThread&);

    QumoCommunicationThreadImp* _imp;
};

}  // namespace qumo

#endif
