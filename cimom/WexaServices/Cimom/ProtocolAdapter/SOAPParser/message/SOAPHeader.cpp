#include "SOAPHeader.h"

SOAPHeader::SOAPHeader() {}

SOAPHeader::SOAPHeader(const WXNSmrPtr<SOAPQName>& qname) : SOAPElement(qname) {}

SOAPHeader::~SOAPHeader() {}
