// qumo::IQumoCommunicationThread: the context handler's communication
// thread towards a peer node. Reached through
// IQumoContextManager::getCommunicationThread(), which may answer null; the
// handler owns the object. Callable from any thread.
#ifndef QUMO_IQUMOCOMMUNICATIONTHREAD_H
#define QUMO_IQUMOCOMMUNICATIONTHREAD_H

#include "WXNString.h"

namespace qumo {

class IQumoCommunicationThread {
public:
    virtual ~IQumoCommunicationThread() {}
    // The address under which a host named in answers is to be recorded;
    // empty when the environment does not translate it.
    virtual WXNString GetTranslatedSocketAddress(const WXNString& address) = 0;
};

}  // namespace qumo

#endif
