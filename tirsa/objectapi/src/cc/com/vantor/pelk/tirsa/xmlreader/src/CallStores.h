// com::vantor::pelk::tirsa::xmlreader::CallStores: the writes of the
// instance cache during one client call on this thread (a ModifyInstance,
// a method). A change the call made that could not be stored fails the
// call: the sites inside it that catch a failed write to log it leave it
// noted here, and the call's end raises it, so that every site follows one
// rule without a rule of its own. A site that makes something registers
// what takes it back: a call that fails so makes nothing. Calls nest; what
// an inner call noted or registered reaches the outer one too. Not shared
// between threads.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_CALLSTORES_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_CALLSTORES_H

#include <functional>
#include <memory>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace com::vantor::pelk::tirsa::xmlreader {

class CallStores {
public:
    // Opens the call on this thread, until the destructor.
    CallStores();
    CallStores(const CallStores&) = delete;
    CallStores& operator=(const CallStores&) = delete;
    ~CallStores();

    // Raises the first write that failed since the call was opened, as it
    // failed (a failure the client sees as CIM_ERR_FAILED with its text),
    // after taking back what the call made, the latest first; nothing when
    // every write was stored.
    void check();
    // Notes a failed write for the call open on this thread; a write
    // outside any call (a job's thread, the end) has nobody to fail.
    static void failed(const api::Exception& e);
    // What takes back a thing the call open on this thread made; nothing
    // outside a call.
    static void onFailure(std::function<void()> undo);

private:
    CallStores* outer;
    std::unique_ptr<api::Exception> first;
    std::vector<std::function<void()>> undos;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
