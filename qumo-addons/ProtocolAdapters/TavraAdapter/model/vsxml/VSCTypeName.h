// tavra::vsxml::VSCTypeName: the name and namespace of a vs-xml type, held
// in members.
#ifndef TAVRA_VSXML_VSCTYPENAME_H
#define TAVRA_VSXML_VSCTYPENAME_H

#include <string>

#include "VSCElement.h"

namespace tavra {
namespace vsxml {

class VSCTypeName : public VSCElement {
public:
    virtual void setName(const std::string& name) = 0;
    virtual std::string getName() = 0;
    virtual void setNamespace(const std::string& ns) = 0;
};

}  // namespace vsxml
}  // namespace tavra

#endif
