// The modifiable steps of the set iterators, where the elements are complete.
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

#include "com/vantor/pelk/tirsa/api/NamedValue.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/Property.h"

namespace com::vantor::pelk::tirsa::api::meta {

api::Property& PropertyIterator::next()
{
    return step();
}

api::Parameter& ParameterIterator::next()
{
    return step();
}

api::NamedValue& NamedValueIterator::next()
{
    return step();
}

}  // namespace com::vantor::pelk::tirsa::api::meta
