#include "SOAPFault.h"

SOAPFault::SOAPFault() {}

SOAPFault::~SOAPFault() {}

void SOAPFault::setFault11(const SOAPString&, const SOAPString&) {}

void SOAPFault::setUpdate12(const WXNSmrPtr<SOAPHeader>&) {}
