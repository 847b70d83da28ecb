// com::vantor::pelk::tirsa::oopp::req::Responder: the answering side of one
// operation, the base of every responder class. The receiver makes it for
// the request's operation element, gives it the target session when the
// request names one, calls execute() once, then collect() until it sets
// last; each collect adds the next part of the result to the reply being
// built and returns its size in bytes. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_RESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_RESPONDER_H

#include <cstddef>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class Responder : public virtual bexl::mem::RefCntObject, public OoppXmlOps {
public:
    Responder();
    ~Responder() override;

    void setSession(const api::SessionRef& s) { session = s; }
    const api::SessionRef& getSession() const { return session; }

    virtual void execute() = 0;
    virtual std::size_t collect(xml::v1::rsp_type& rsp, bool& last) = 0;

protected:
    // Empty without a target session: the responder works on the registry.
    api::SessionRef session;
};

typedef bexl::mem::RcoRef<Responder> ResponderRef;

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
