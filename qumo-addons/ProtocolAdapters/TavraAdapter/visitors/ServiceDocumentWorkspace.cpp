#include "ServiceDocumentWorkspace.h"

#include <cctype>

#include "TavraVisitor.h"

namespace tavra {
namespace visitors {

namespace {

std::string upper(const std::string& name)
{
    std::string result(name);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace

ServiceDocumentWorkspace::ServiceDocumentWorkspace(const WXNString& cimNamespace)
    : cimNamespace(cimNamespace)
{
}

ServiceDocumentWorkspace::~ServiceDocumentWorkspace() {}

void ServiceDocumentWorkspace::restrictTo(const std::set<std::string>& classNames)
{
    restricted = true;
    offered.clear();
    for (const std::string& name : classNames)
        offered.insert(upper(name));
}

bool ServiceDocumentWorkspace::offers(const WXNString& className) const
{
    if (!restricted)
        return true;
    const std::string name =
        className.isNull() ? std::string() : std::string(className.data(), className.length());
    return offered.count(upper(name)) != 0;
}

void ServiceDocumentWorkspace::accept(TavraVisitor& visitor)
{
    visitor.visit(*this);
}

}  // namespace visitors
}  // namespace tavra
