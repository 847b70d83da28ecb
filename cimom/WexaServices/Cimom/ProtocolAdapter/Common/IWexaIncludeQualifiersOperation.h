// IWexaIncludeQualifiersOperation: the IncludeQualifiers parameter of an
// operation. No data; the mix-in base holding the value implements it.
#ifndef IWEXA_INCLUDE_QUALIFIERS_OPERATION_H
#define IWEXA_INCLUDE_QUALIFIERS_OPERATION_H

class IWexaIncludeQualifiersOperation {
public:
    virtual bool getIncludeQualifiers() const = 0;
    virtual ~IWexaIncludeQualifiersOperation() {}
};

#endif
