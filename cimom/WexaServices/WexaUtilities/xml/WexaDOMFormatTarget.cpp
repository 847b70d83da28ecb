#include "WexaDOMFormatTarget.h"

WexaDOMFormatTarget::~WexaDOMFormatTarget() {}

void WexaDOMFormatTarget::writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                                     XERCES_CPP_NAMESPACE::XMLFormatter* const)
{
    _ostr.write(reinterpret_cast<const char*>(toWrite), static_cast<std::streamsize>(count));
}
