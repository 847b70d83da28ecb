#include <openssl/crypto.h>

#include <cstring>

#include "Kespa.h"

namespace KESPA {
namespace RT {

void throwBadCast(const char* function)
{
    throw EXCEPTIONS::ClassCastException("The object is not of the type asked for", __FILE__,
                                         __LINE__, function);
}

void throwNullDeref(const char* function)
{
    throw EXCEPTIONS::NullPointerException("", -1, "", "Attempt to use a null pointer", __FILE__,
                                           __LINE__, function);
}

}  // namespace RT

ByteArray::ByteArray(const void* data, size_t length)
    : _bytes(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length)
{
}

ByteArray::~ByteArray()
{
    if (!_bytes.empty())
        OPENSSL_cleanse(_bytes.data(), _bytes.size());
}

RT::SmartPointer<ByteArray> createByteArray(const void* data, size_t length)
{
    return new ByteArray(data, length);
}

namespace EXCEPTIONS {

KespaException::KespaException(const std::string& type, const char* message, const char* file,
                               int line, const char* function)
    : _type(type), _message(message != nullptr ? message : ""),
      _function(function != nullptr ? function : ""), _file(file != nullptr ? file : ""),
      _line(line), _hasMessage(message != nullptr), _hasFunction(function != nullptr),
      _hasFile(file != nullptr)
{
}

KespaException::~KespaException() {}

std::string KespaException::getDetail(const std::string& key) const
{
    auto found = _details.find(key);
    return found == _details.end() ? std::string() : found->second;
}

void KespaException::setDetail(const std::string& key, const std::string& value)
{
    if (value.empty())
        _details.erase(key);
    else
        _details[key] = value;
}

namespace {
void setCommonDetails(KespaException& e, const std::string& fileName, int systemError,
                      const char* systemMessage)
{
    e.setDetail("FileName", fileName);
    if (systemError != -1)
        e.setDetail("SystemError", std::to_string(systemError));
    if (systemMessage != nullptr)
        e.setDetail("SystemMessage", systemMessage);
}
}  // namespace

NullPointerException::NullPointerException(const std::string& fileName, int systemError,
                                           const std::string& systemMessage, const char* message,
                                           const char* file, int line, const char* function)
    : KespaException("NullPointerException", message, file, line, function)
{
    setCommonDetails(*this, fileName, systemError, systemMessage.c_str());
}

OperationFailedException::OperationFailedException(const std::string& fileName,
                                                   const char* operationName, int systemError,
                                                   const char* systemMessage, const char* message,
                                                   const char* file, int line, const char* function)
    : KespaException("OperationFailedException", message, file, line, function)
{
    setCommonDetails(*this, fileName, systemError, systemMessage);
    if (operationName != nullptr)
        setDetail("OperationName", operationName);
}

ObjectNotFoundException::ObjectNotFoundException(const std::string& fileName,
                                                 const std::string& objectName,
                                                 const char* objectType, int systemError,
                                                 const char* systemMessage, const char* message,
                                                 const char* file, int line, const char* function)
    : KespaException("ObjectNotFoundException", message, file, line, function),
      _objectName(objectName), _objectType(objectType != nullptr ? objectType : "")
{
    setCommonDetails(*this, fileName, systemError, systemMessage);
}

ObjectNotFoundException::ObjectNotFoundException(const std::string& message, const char* file,
                                                 int line, const char* function)
    : KespaException("ObjectNotFoundException", message.c_str(), file, line, function)
{
}

}  // namespace EXCEPTIONS

namespace ATTR {
IAttribute::IAttribute(const std::string& name, const std::string& value) : _name(name)
{
    if (!value.empty())
        _values.push_back(value);
}

std::string IAttribute::valueAt(size_t index) const
{
    if (index >= _values.size())
        KESPA_THROW(InvalidArgumentException, "The attribute " + _name + " has no value at index " +
                                                  std::to_string(index));
    return _values[index];
}
}  // namespace ATTR

namespace Attributes {
const EmptyList Empty{};

Attribute createAttribute(const std::string& name, const std::string& value)
{
    return new ATTR::IAttribute(name, value);
}

bool containsAttribute(const AttributeVector& attributes, const std::string& name)
{
    return !findAttribute(attributes, name).isNull();
}

Attribute findAttribute(const AttributeVector& attributes, const std::string& name)
{
    for (const Attribute& attribute : attributes)
        if (attribute && attribute->getName() == name)
            return attribute;
    return Attribute();
}
}  // namespace Attributes

namespace AUTHN {

std::string IIdentity::key() const
{
    // Names may hold any character but the separator, which is escaped.
    auto escape = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '|' || c == '%')
                out += c == '|' ? "%7C" : "%25";
            else
                out += c;
        }
        return out;
    };
    return std::string(isGroup() ? "G|" : "U|") + escape(getAuthorityType()) + "|" +
           escape(getAuthorityName()) + "|" + escape(getAccountName());
}

RT::SmartPointer<IAccountId> createAccountId(const std::string& name, IAccountId::Kind kind)
{
    return new IAccountId(name, kind);
}

RT::SmartPointer<IAccountId> createUserAccount(const std::string& name)
{
    return createAccountId(name, IAccountId::USER);
}

RT::SmartPointer<IAccountId> createGroupAccount(const std::string& name)
{
    return createAccountId(name, IAccountId::GROUP);
}

ICredential::~ICredential()
{
    if (!_value.empty())
        OPENSSL_cleanse(&_value[0], _value.size());
}

void ICredential::assignValue(const std::string& value)
{
    if (_kind == "Message" || _kind == "Choice")
        KESPA_THROW(InvalidArgumentException, "A " + _kind + " credential takes no text value");
    if (!_value.empty())
        OPENSSL_cleanse(&_value[0], _value.size());
    _value = value;
    _assigned = true;
}

std::string ICredential::retrieveChoiceAt(size_t index) const
{
    if (index >= _choices.size())
        KESPA_THROW(InvalidArgumentException, "Choice index out of range");
    return _choices[index];
}

void ICredential::assignChoice(size_t index)
{
    if (_kind != "Choice" || index >= _choices.size())
        KESPA_THROW(InvalidArgumentException, "Choice index out of range");
    _choice = index;
    _value = _choices[index];
    _assigned = true;
}

Credential createCredential(const std::string& name, const std::string& kind,
                            const std::string& prompt)
{
    return new ICredential(name, kind, prompt);
}

}  // namespace AUTHN

namespace UAM {
void IUser::setAttributes(const AttributeVector& attributes)
{
    _attributes.clear();
    for (const Attribute& attribute : attributes)
        if (attribute)
            _attributes[attribute->getName()] = attribute->getValues();
}

AttributeVector IUser::getAttributes() const
{
    AttributeVector out;
    for (const auto& entry : _attributes) {
        Attribute attribute = Attributes::createAttribute(entry.first, "");
        for (const std::string& value : entry.second)
            attribute->addValue(value);
        out.push_back(attribute);
    }
    return out;
}
}  // namespace UAM

RT::SmartPointer<APP::IProductId> createProductId(const std::string& product,
                                                  const std::string& component,
                                                  const std::string& version)
{
    return new APP::IProductId(product, component, version);
}

RT::SmartPointer<APP::IApplicationId> createApplicationId(
    const RT::SmartPointer<APP::IProductId>& product, const std::string& name)
{
    return new APP::IApplicationId(product, name);
}

RT::SmartPointer<IClassId> createClassId(const std::string& name, int version)
{
    return new IClassId(name, version);
}

RT::SmartPointer<IAuthorityId> createAuthorityId(const std::string& name, const std::string& type)
{
    return new IAuthorityId(name, type);
}

AUTHN::Identity createIdentity(const RT::SmartPointer<IAuthorityId>& authority,
                               const RT::SmartPointer<AUTHN::IAccountId>& account)
{
    return new AUTHN::IIdentity(authority, account);
}

}  // namespace KESPA

extern "C" void clb_shredString(char* text)
{
    if (text != nullptr)
        OPENSSL_cleanse(text, std::strlen(text));
}
