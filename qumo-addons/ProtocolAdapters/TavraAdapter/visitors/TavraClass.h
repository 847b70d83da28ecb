// tavra::visitors::TavraClass: the root of the class wrapper, apart from
// TavraObject. accept hands the wrapped class to the visitor.
#ifndef TAVRA_VISITORS_TAVRA_CLASS_H
#define TAVRA_VISITORS_TAVRA_CLASS_H

namespace tavra {
namespace visitors {

class TavraVisitor;

class TavraClass {
public:
    virtual ~TavraClass() {}
    virtual void accept(TavraVisitor& visitor) = 0;

protected:
    TavraClass() {}
};

}  // namespace visitors
}  // namespace tavra

#endif
