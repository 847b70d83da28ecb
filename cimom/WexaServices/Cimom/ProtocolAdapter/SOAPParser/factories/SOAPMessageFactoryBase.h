// SOAPMessageFactoryBase: the type under which a message records the factory
// that made it.
#ifndef SOAPMESSAGEFACTORYBASE_H
#define SOAPMESSAGEFACTORYBASE_H

class SOAPMessageFactoryBase {
public:
    virtual ~SOAPMessageFactoryBase();
};

#endif
