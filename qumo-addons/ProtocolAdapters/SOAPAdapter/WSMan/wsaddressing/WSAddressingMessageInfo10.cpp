#include "WSAddressingMessageInfo10.h"

WSAddressingMessageInfo10::WSAddressingMessageInfo10() {}

WSAddressingMessageInfo10::~WSAddressingMessageInfo10() {}

SOAPStringPtr WSAddressingMessageInfo10::textOf(const WXNSmrPtr<SOAPElement>& element)
{
    if (element.IsNull())
        return SOAPStringPtr();
    return element->getTextValue();
}

SOAPStringPtr WSAddressingMessageInfo10::getReplyAddress() const
{
    if (mptr_reply.IsNull())
        return SOAPStringPtr();
    return mptr_reply->getAddressText();
}
