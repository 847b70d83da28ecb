// com::vantor::pelk::tirsa::oopp::SoftwareException: the protocol's own
// failures (a document that cannot be read or written, a value that cannot
// be converted). Software class, family "other", no codes; the detail
// begins "SoftwareException: ". Crosses the wire like any Exception.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_SOFTWAREEXCEPTION_H
#define COM_VANTOR_PELK_TIRSA_OOPP_SOFTWAREEXCEPTION_H

#include <string>

#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace com::vantor::pelk::tirsa::oopp {

class SoftwareException : public api::Exception {
public:
    explicit SoftwareException(const std::string& message);
    SoftwareException(const SoftwareException& other) = default;
    ~SoftwareException() override;

    bexl::type::Cloneable* clone(bool deep) const override;
    [[noreturn]] void raise() const override;
};

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
