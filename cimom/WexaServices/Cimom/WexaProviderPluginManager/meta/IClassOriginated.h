// qumo::IClassOriginated: metadata that knows the class declaring it. The
// class handed out lives as long as the metadata that names it.
#ifndef QUMO_ICLASS_ORIGINATED_H
#define QUMO_ICLASS_ORIGINATED_H

class IWexaClass;

namespace qumo {

class IClassOriginated {
public:
    virtual ~IClassOriginated() {}
    virtual const IWexaClass& getClassOrigin() const = 0;

protected:
    IClassOriginated() {}

private:
    IClassOriginated(const IClassOriginated&);
    IClassOriginated& operator=(const IClassOriginated&);
};

}  // namespace qumo

#endif
