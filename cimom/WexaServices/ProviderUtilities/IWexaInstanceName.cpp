#include "IWexaInstanceName.h"

#include <vector>

#include "IWexaType.h"
#include "IWexaValue.h"

IWexaInstanceName::~IWexaInstanceName() {}

WXNString IWexaInstanceName::getClassname() const
{
    return WXNString();
}

WXNSmrPtr<IWexaNameSpacePath> IWexaInstanceName::getNameSpacePath() const
{
    return WXNSmrPtr<IWexaNameSpacePath>();
}

size_t IWexaInstanceName::getNumberOfKeyProperties() const
{
    return 0;
}

WXNSmrPtr<IWexaProperty> IWexaInstanceName::getKeyPropertyAt(size_t) const
{
    return WXNSmrPtr<IWexaProperty>();
}

WXNString IWexaInstanceName::toString() const
{
    WXNString text = WXNString::toLowerCase(getClassname());
    text += ".";
    text += toKeyString();
    return text;
}

namespace {

// Quotes inside a reference must survive being put between quotes again.
WXNString escapeReference(const WXNString& text)
{
    WXNString escaped = WXNString::findAndReplace(text, "\\\"", "\\\\\"");
    return WXNString::findAndReplace(escaped, "\"", "\\\"");
}

}  // namespace

WXNString IWexaInstanceName::toKeyString() const
{
    // Insertion before the first greater name keeps equal names in order.
    std::vector<WXNSmrPtr<IWexaProperty> > sorted;
    size_t count = getNumberOfKeyProperties();
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> key = getKeyPropertyAt(i);
        WXNString name = key.IsNull() ? WXNString() : key->getName();
        size_t at = 0;
        for (; at < sorted.size(); ++at) {
            WXNString other = sorted[at].IsNull() ? WXNString() : sorted[at]->getName();
            if (other.compareTo(name, 0) > 0)
                break;
        }
        sorted.insert(sorted.begin() + at, key);
    }

    WXNString text;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0)
            text += ",";
        const WXNSmrPtr<IWexaProperty>& key = sorted[i];
        if (key.IsNull()) {
            text += "=\"\"";
            continue;
        }
        WXNString valueText;
        WXNSmrPtr<IWexaValue> value = key->getValue();
        if (!value.IsNull() && value->isAssigned()) {
            valueText = value->toString();
            WXNSmrPtr<IWexaType> type = value->getType();
            if ((!type.IsNull() && type->isReference()) || key->isReferenceString())
                valueText = escapeReference(valueText);
        }
        text += key->getName();
        text += "=\"";
        text += valueText;
        text += "\"";
    }
    return text;
}

WXNString IWexaInstanceName::toFullPathString() const
{
    WXNSmrPtr<IWexaNameSpacePath> path = getNameSpacePath();
    WXNString text = "//";
    text += path->getHost();
    text += "/";
    text += path->getLocalNameSpacePath();
    text += ":";
    text += toString();
    return text;
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > IWexaInstanceName::getKeyProperties() const
{
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >();
}

bool IWexaInstanceName::isClass() const
{
    return getNumberOfKeyProperties() == 0;
}

bool IWexaInstanceName::operator==(const IWexaInstanceName& rhs) const
{
    size_t count = getNumberOfKeyProperties();
    if (count == 0 || count != rhs.getNumberOfKeyProperties())
        return false;
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> key = getKeyPropertyAt(i);
        WXNString text = key->getValue()->toString();
        bool found = false;
        for (size_t j = 0; j < count && !found; ++j) {
            WXNSmrPtr<IWexaProperty> other = rhs.getKeyPropertyAt(j);
            if (!other->getName().isEqualCaseInsensitive(key->getName()))
                continue;
            found = other->getValue()->toString().isEqualCaseInsensitive(text);
        }
        if (!found)
            return false;
    }
    return true;
}
