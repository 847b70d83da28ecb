// qumo::IMultiResponse: a response that takes many results of type T, one
// add at a time, and a CIM status. add answers false when the response
// takes no more input, or throws instead when throwOnAbort is true.
// Implementations decide their own locking; the multi-response writer over
// a collection may be used by one producer thread at a time.
//
// The order of the virtual operations is a binary layout: never reorder.
#ifndef QUMO_IMULTIRESPONSE_H
#define QUMO_IMULTIRESPONSE_H

#include "IResponse.h"

namespace qumo {

template <class T>
class IMultiResponse : public IResponse {
public:
    void Close() override = 0;
    ~IMultiResponse() override {}
    virtual bool add(T item, bool throwOnAbort) = 0;
    virtual void setErrorCode(int code) = 0;
};

}  // namespace qumo

#endif
