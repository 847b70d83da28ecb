#include "AdapterUtils.h"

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
    WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*values);
    while (it()) {
        WXNString text = it.key()->getAsString();
        if (removeDuplicates) {
            text.toLower();
            if (strings->contains(text))
                continue;
        }
        strings->append(text);
    }
    return strings;
}
