// IWexaLocalOnlyOperation: the LocalOnly parameter of an operation. No data;
// the mix-in base holding the value implements it.
#ifndef IWEXA_LOCAL_ONLY_OPERATION_H
#define IWEXA_LOCAL_ONLY_OPERATION_H

class IWexaLocalOnlyOperation {
public:
    virtual bool getLocalOnly() const = 0;
    virtual ~IWexaLocalOnlyOperation() {}
};

#endif
