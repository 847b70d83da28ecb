#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"

namespace com::vantor::pelk::tirsa::oopp {

SoftwareException::SoftwareException(const std::string& message)
    : api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_OTHER, 0, 0,
                     "SoftwareException: " + message)
{
}

SoftwareException::~SoftwareException() = default;

bexl::type::Cloneable* SoftwareException::clone(bool) const
{
    return new SoftwareException(*this);
}

void SoftwareException::raise() const
{
    throw *this;
}

}  // namespace com::vantor::pelk::tirsa::oopp
