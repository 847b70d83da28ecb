#include "SOAPParserBase.h"

SOAPParserBase::SOAPParserBase() {}

SOAPParserBase::~SOAPParserBase() {}

WXNSmrPtr<SOAPParserBase> SOAPParserBase::setNext(const WXNSmrPtr<SOAPParserBase>& next)
{
    mptr_next = next;
    return mptr_next;
}
