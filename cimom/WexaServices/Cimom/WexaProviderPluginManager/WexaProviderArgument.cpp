#include "WexaProviderArgument.h"

WexaProviderArgument::WexaProviderArgument() : _provider(nullptr) {}

WexaProviderArgument::~WexaProviderArgument() {}

const WXNString& WexaProviderArgument::delimiter()
{
    static const WXNString separator(":");
    return separator;
}

void WexaProviderArgument::setString(const WXNString& text)
{
    _strings.clear();
    _strings.append(text);
    const char* begin = text.data();
    const size_t length = text.length();
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || begin[i] == ':') {
            _strings.append(WXNString(begin + start, i - start));
            start = i + 1;
        }
    }
}

WXNString WexaProviderArgument::getString() const
{
    if (_strings.isEmpty())
        return WXNString();
    return _strings.at(0);
}

void WexaProviderArgument::getStrings(WXNValSlist<WXNString>& pieces) const
{
    for (size_t i = 1; i < _strings.entries(); ++i)
        pieces.append(_strings.at(i));
}

void WexaProviderArgument::setNamespace(const WXNString& nameSpace)
{
    _namespaces.append(nameSpace);
}

WXNuint32 WexaProviderArgument::getNamespaces(WXNValSlist<WXNString>& nameSpaces) const
{
    for (size_t i = 0; i < _namespaces.entries(); ++i)
        nameSpaces.append(_namespaces.at(i));
    return static_cast<WXNuint32>(_namespaces.entries());
}

void WexaProviderArgument::setProvider(qumo::IProvider* provider)
{
    _provider = provider;
}

qumo::IProvider* WexaProviderArgument::getProvider() const
{
    return _provider;
}
