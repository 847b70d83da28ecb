#include "IWexaInstanceName.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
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
    // Put together once: each += of a WXNString copies the whole text. The
    // class name is lowered on the way in, as WXNString::toLower would
    // (up to a NUL), without a copy of its own.
    const WXNString className = getClassname();
    const WXNString keys = toKeyString();
    std::string text;
    text.reserve(className.length() + 1 + keys.length());
    const char* const name = className.data();
    size_t at = 0;
    for (; at < className.length() && name[at] != '\0'; ++at)
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(name[at])));
    if (at < className.length())
        text.append(name + at, className.length() - at);
    text += '.';
    text.append(keys.data(), keys.length());
    return WXNString(text.data(), text.size());
}

namespace {

// The escaping works from these literals so that it does not depend on the
// order in which static texts are constructed.
const char QUOTE[] = "\"";
const char SLASH_QUOTE[] = "\\\"";
const char SLASH_SLASH_QUOTE[] = "\\\\\"";

// Replaces every occurrence left to right, going on behind each replacement.
void replaceAll(WXNString& s, const char* from, size_t fromLength, const char* to)
{
    const char* text = s.data();
    size_t length = s.length();
    if (text == nullptr || length < fromLength)
        return;
    WXNString result;
    size_t copied = 0;
    bool changed = false;
    for (size_t i = 0; i + fromLength <= length;) {
        if (std::memcmp(text + i, from, fromLength) == 0) {
            result += WXNString(text + copied, i - copied);
            result += to;
            i += fromLength;
            copied = i;
            changed = true;
        } else {
            ++i;
        }
    }
    if (!changed)
        return;
    result += WXNString(text + copied, length - copied);
    s = result;
}

}  // namespace

const WXNString QUOTE_STR(QUOTE);
const WXNString SLASH_QUOTE_STR(SLASH_QUOTE);
const WXNString SLASH_SLASH_QUOTE_STR(SLASH_SLASH_QUOTE);

void buildEscapeSequence(WXNString& s)
{
    replaceAll(s, SLASH_QUOTE, sizeof(SLASH_QUOTE) - 1, SLASH_SLASH_QUOTE);
    replaceAll(s, QUOTE, sizeof(QUOTE) - 1, SLASH_QUOTE);
}

WXNString IWexaInstanceName::toKeyString() const
{
    // Insertion before the first greater name keeps equal names in order.
    // Names are read through the pointers, so a null key among several
    // fails here as the null-pointer exception.
    std::vector<WXNSmrPtr<IWexaProperty> > sorted;
    size_t count = getNumberOfKeyProperties();
    sorted.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> key = getKeyPropertyAt(i);
        size_t at = 0;
        for (; at < sorted.size(); ++at) {
            if (sorted[at]->getName().compareTo(key->getName(), 0) > 0)
                break;
        }
        sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), key);
    }

    // Put together in one buffer: each += of a WXNString copies the whole
    // text.
    std::string text;
    text.reserve(64 * sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0)
            text += ',';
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
                buildEscapeSequence(valueText);
        }
        const WXNString& name = key->getName();
        text.append(name.data(), name.length());
        text += "=\"";
        text.append(valueText.data(), valueText.length());
        text += '"';
    }
    return WXNString(text.data(), text.size());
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
    // A name without a list of its own (one read from a request) hands out
    // its bindings, so that objects and names built from it keep its keys.
    const size_t count = getNumberOfKeyProperties();
    if (count == 0)
        return WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >();
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(new WXNValSlist<WXNSmrPtr<IWexaProperty> >);
    for (size_t i = 0; i < count; ++i) {
        const WXNSmrPtr<IWexaProperty> key = getKeyPropertyAt(i);
        if (!key.IsNull())
            keys->append(key);
    }
    return keys;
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
        // Every rhs key of that name must agree, not just one of them.
        bool named = false;
        for (size_t j = 0; j < count; ++j) {
            WXNSmrPtr<IWexaProperty> other = rhs.getKeyPropertyAt(j);
            if (!other->getName().isEqualCaseInsensitive(key->getName()))
                continue;
            named = true;
            if (!other->getValue()->toString().isEqualCaseInsensitive(text))
                return false;
        }
        if (!named)
            return false;
    }
    return true;
}
