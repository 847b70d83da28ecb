// IWexaClassOriginatedOperation: the IncludeClassOrigin parameter of an
// operation. No data; the mix-in base holding the value implements it.
#ifndef IWEXA_CLASS_ORIGINATED_OPERATION_H
#define IWEXA_CLASS_ORIGINATED_OPERATION_H

class IWexaClassOriginatedOperation {
public:
    virtual bool getClassOrigin() const = 0;
    virtual ~IWexaClassOriginatedOperation() {}
};

#endif
