// qumo::IResponse: the consuming side of an operation's results. Close
// tells the response that this producer is done. Implementations decide
// their own locking.
#ifndef QUMO_IRESPONSE_H
#define QUMO_IRESPONSE_H

namespace qumo {

class IResponse {
public:
    virtual void Close() = 0;
    virtual ~IResponse() {}
};

}  // namespace qumo

#endif
