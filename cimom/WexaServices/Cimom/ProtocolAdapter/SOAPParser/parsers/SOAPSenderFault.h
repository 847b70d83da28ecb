// The Sender fault the parser raises for a refused request: a SOAPException
// with the text and code 1, whose fault message (made by factory) carries
// the Sender code and the text as reason in "en-US". Internal to the parser.
#ifndef SOAPSENDERFAULT_H
#define SOAPSENDERFAULT_H

#include "SOAPException.h"

[[noreturn]] void raiseSOAPSenderFault(SOAPException exception);

#endif
