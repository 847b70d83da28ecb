#include "QName.h"

namespace tavra {
namespace xml {

QName::QName(const std::string& namespaceUri_, const std::string& localName_, const std::string& prefix_)
    : namespaceUri(namespaceUri_), localName(localName_), prefix(prefix_) {}

QName::QName(const std::string& qualifiedName, const std::string& namespaceUri_) : namespaceUri(namespaceUri_) {
    std::string::size_type colon = qualifiedName.find(':');
    if (colon == std::string::npos) {
        localName = qualifiedName;
        return;
    }
    prefix.assign(qualifiedName, 0, colon);
    localName.assign(qualifiedName, colon + 1, std::string::npos);
}

std::string QName::getQualifiedName() const {
    if (prefix.empty())
        return localName;
    std::string result;
    result.reserve(prefix.size() + 1 + localName.size());
    result.append(prefix).append(1, ':').append(localName);
    return result;
}

}  // namespace xml
}  // namespace tavra
