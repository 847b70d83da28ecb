// tavra::vsxml::VSCAttribute: one attribute of a vs-xml type: its name and
// data type, held in members.
#ifndef TAVRA_VSXML_VSCATTRIBUTE_H
#define TAVRA_VSXML_VSCATTRIBUTE_H

#include <string>

#include "VSCElement.h"

namespace tavra {
namespace vsxml {

class VSCAttribute : public VSCElement {
public:
    virtual void setName(const std::string& name) = 0;
    virtual void setType(const std::string& type) = 0;
};

}  // namespace vsxml
}  // namespace tavra

#endif
