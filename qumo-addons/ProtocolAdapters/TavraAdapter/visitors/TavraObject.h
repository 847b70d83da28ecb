// tavra::visitors::TavraObject: the root of the visitable wrappers (all but
// the class wrapper). accept hands the wrapped result to the visit operation
// of its kind.
#ifndef TAVRA_VISITORS_TAVRA_OBJECT_H
#define TAVRA_VISITORS_TAVRA_OBJECT_H

namespace tavra {
namespace visitors {

class TavraVisitor;

class TavraObject {
public:
    virtual ~TavraObject() {}
    virtual void accept(TavraVisitor& visitor) = 0;

protected:
    TavraObject() {}
};

}  // namespace visitors
}  // namespace tavra

#endif
