#include "WSAddressingEPR10.h"

WSAddressingEPR10::WSAddressingEPR10() {}

WSAddressingEPR10::~WSAddressingEPR10() {}

SOAPStringPtr WSAddressingEPR10::getAddressText() const
{
    if (mptr_address.IsNull())
        return SOAPStringPtr();
    return mptr_address->getTextValue();
}
