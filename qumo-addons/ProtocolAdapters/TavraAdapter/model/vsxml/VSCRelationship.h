// tavra::vsxml::VSCRelationship: one relationship of a vs-xml type: name,
// type, relationship type and description, held in members.
#ifndef TAVRA_VSXML_VSCRELATIONSHIP_H
#define TAVRA_VSXML_VSCRELATIONSHIP_H

#include <string>

#include "VSCElement.h"

namespace tavra {
namespace vsxml {

class VSCRelationship : public VSCElement {
public:
    virtual void setName(const std::string& name) = 0;
    virtual void setType(const std::string& type) = 0;
    virtual void setRelType(const std::string& relType) = 0;
    virtual void setDescription(const std::string& description) = 0;
};

}  // namespace vsxml
}  // namespace tavra

#endif
