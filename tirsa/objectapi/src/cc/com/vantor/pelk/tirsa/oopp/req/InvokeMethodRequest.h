// com::vantor::pelk::tirsa::oopp::req::InvokeMethod: invokes an extrinsic
// method of an instance in the peer (im). Every parameter of the caller's
// set is sent; the reply's return value is kept, and the out and in-out
// parameters that come back are merged into the caller's set in place (a
// parameter the caller did not give is added). The set is held by
// reference and written during run(). One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_INVOKEMETHODREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_INVOKEMETHODREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class MethodDef;
class ParameterSet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::oopp::req {

class InvokeMethod : public Request {
public:
    // The object layer's method-not-found error when the class, with its
    // superclasses, has no such method.
    InvokeMethod(const OOPPSessionRef& session, const std::string& instanceName, const api::ClassDef& cls,
                 const std::string& methodName, api::ParameterSet& params);
    ~InvokeMethod() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;

    // Null until a reply with a return value was read.
    api::Value getReturnValue() const { return ret; }

private:
    const std::string instanceName;
    const api::MethodDef& methodDef;
    api::ParameterSet& params;
    api::Value ret;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
