#include "AdapterUtils.h"

#include <string>
#include <unordered_set>

#include "CWexaValue.h"
#include "IWexaValue.h"
#include "WXNLog.h"

void AdapterUtils::log(const WXNString& source, const WXNString& text,
                       WexaTraceLog::Severity severity)
{
    WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >
AdapterUtils::convert(const WXNSmrPtr<WXNValSlist<WXNString> >& strings)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > values;
    if (strings.IsNull())
        return values;
    values = new WXNValSlist<WXNSmrPtr<IWexaValue> >();
    WXNValSlistIterator<WXNString> it(*strings);
    while (it())
        values->append(WXNSmrPtr<IWexaValue>(new CWexaValue(it.key())));
    return values;
}

WXNSmrPtr<WXNValSlist<WXNString> >
AdapterUtils::convert(const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >& values,
                      bool removeDuplicates)
{
    WXNSmrPtr<WXNValSlist<WXNString> > strings;
    if (values.IsNull())
        return strings;
    strings = new WXNValSlist<WXNString>();
    // A set of what is kept, not a search of the list: a list of many
    // thousand names (a client's property list) costs one look-up each.
    std::unordered_set<std::string> kept;
    WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*values);
    while (it()) {
        WXNString text = it.key()->getAsString();
        if (removeDuplicates) {
            text.toLower();
            if (!kept.emplace(text.isNull() ? "" : text.data(), text.length()).second)
                continue;
        }
        strings->append(text);
    }
    return strings;
}
