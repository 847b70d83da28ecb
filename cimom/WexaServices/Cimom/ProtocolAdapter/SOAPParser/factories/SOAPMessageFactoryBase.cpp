#include "SOAPMessageFactoryBase.h"

SOAPMessageFactoryBase::~SOAPMessageFactoryBase() {}
