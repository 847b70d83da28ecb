// com::vantor::pelk::tirsa::oopp::req::InvokeMethodResponder: answers im by
// invoking the method on the instance of the target session (there is no
// registry form) and sends back the return value, under the name
// "InvokeMethodReturnValue", with the out and in-out parameters only.
// Holds the element by reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_INVOKEMETHODRESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_INVOKEMETHODRESPONDER_H

#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class InvokeMethodResponder : public Responder {
public:
    explicit InvokeMethodResponder(const xml::v1::im_type& im);
    ~InvokeMethodResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::im_type& im;
    api::Value ret;
    api::ParameterSet params;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
