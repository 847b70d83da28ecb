#include "WXNSAX.h"

#include "WXNSAXXercesImpl.h"

namespace {

struct KeptReader
{
    WXNSmrPtr<WXNSAXImpl> impl;
    bool lent = false;
};

thread_local KeptReader t_kept;

} // namespace

WXNSAXThreadReader::WXNSAXThreadReader(std::istream& instr) : _lent(false)
{
    if (t_kept.lent) {
        _impl = new WXNSAXXercesImpl(instr);
        return;
    }
    if (t_kept.impl.IsNull())
        t_kept.impl = new WXNSAXXercesImpl(instr);
    else
        t_kept.impl->restart(instr);
    _impl = t_kept.impl;
    t_kept.lent = true;
    _lent = true;
}

WXNSAXThreadReader::~WXNSAXThreadReader()
{
    _impl = nullptr;
    if (_lent)
        t_kept.lent = false;
}

WXNSAX::WXNSAX(std::istream& instr) : _impl(new WXNSAXXercesImpl(instr)) {}

WXNSAX::WXNSAX(const WXNSmrPtr<WXNSAXImpl>& impl) : _impl(impl) {}

WXNSAX::~WXNSAX() {}

void WXNSAX::setStartElementHandler(WXNSAXElementHandler& handler)
{
    _impl->setStartElementHandler(handler);
}

void WXNSAX::setEndElementHandler(WXNSAXElementHandler& handler)
{
    _impl->setEndElementHandler(handler);
}

void WXNSAX::setBodyHandler(WXNSAXBodyHandler& handler)
{
    _impl->setBodyHandler(handler);
}

void WXNSAX::setCompatibilityMode(bool on)
{
    _impl->setCompatibilityMode(on);
}

bool WXNSAX::isCompatibilityMode()
{
    return _impl->isCompatibilityMode();
}

void WXNSAX::setStdOutputMode(bool on)
{
    _impl->setStdOutputMode(on);
}

bool WXNSAX::isStdOutputMode()
{
    return _impl->isStdOutputMode();
}

void WXNSAX::setInternalSubsetRefused(bool on)
{
    _impl->setInternalSubsetRefused(on);
}

void WXNSAX::parse()
{
    _impl->parse();
}
