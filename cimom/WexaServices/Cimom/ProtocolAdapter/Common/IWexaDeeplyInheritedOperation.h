// IWexaDeeplyInheritedOperation: the DeepInheritance parameter of an
// operation. No data; the mix-in base holding the value implements it.
#ifndef IWEXA_DEEPLY_INHERITED_OPERATION_H
#define IWEXA_DEEPLY_INHERITED_OPERATION_H

class IWexaDeeplyInheritedOperation {
public:
    virtual bool getDeepInheritance() const = 0;
    virtual ~IWexaDeeplyInheritedOperation() {}
};

#endif
