// Re-streaming a parsed request for a peer, its forward directives, and the
// hand-over of parsed parameters to providers.
#include "CIMUtil.h"

#include <iostream>

#include "CIMUtilGuard.h"
#include "IWexaActualParameter.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNCIMForward.h"
#include "WXNCIMMethodCall.h"
#include "WXNCIMParamValue.h"

using cimutil::writeEscaped;

void CIMUtil::StreamRequest(std::ostream& ostr, WXNCIMMethodCall& methodCall,
                            WXNCIMForward* forward)
{
    const bool intrinsic = methodCall.isIntrinsic();
    ostr << "<SIMPLEREQ>\n";
    std::cout << "StreamRequest" << std::endl;
    ostr << (intrinsic ? "<IMETHODCALL " : "<METHODCALL ") << "NAME=\"";
    writeEscaped(ostr, methodCall.getMethodName());
    ostr << "\" >\n";
    ostr << "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root/vantor/qumo\" /></LOCALNAMESPACEPATH>\n";

    const char* paramElement = intrinsic ? "IPARAMVALUE" : "PARAMVALUE";
    WXNValSlistIterator<WXNSmrPtr<WXNCIMParamValue> > next(methodCall.getParameterList());
    while (next()) {
        WXNSmrPtr<WXNCIMParamValue> param = next.key();
        if (param->getName().equalsIgnoreCase("FORWARD")) {
            continue;
        }
        ostr << "<" << paramElement << " NAME=\"";
        writeEscaped(ostr, param->getName());
        ostr << "\"";
        WXNSmrPtr<IWexaType> type = param->getType();
        if (!type.IsNull() && type->isObject()) {
            ostr << " PARAMTYPE=\"string\" EmbeddedObject=\"instance\"";
        }
        ostr << ">\n";
        if (param->getForwardDirective().IsNull()) {
            StreamValue(ostr, *param->getValue(), true, false);
        }
        ostr << "</" << paramElement << ">\n";
    }

    if (forward != NULL) {
        ostr << "<" << paramElement << " name=\"FORWARD\">";
        _streamForwardDirective(forward, ostr);
        ostr << "</" << paramElement << ">\n";
    }
    ostr << (intrinsic ? "</IMETHODCALL>" : "</METHODCALL>") << "</SIMPLEREQ>\n";
}

void CIMUtil::_streamForwardDirective(WXNCIMForward* forward, std::ostream& ostr)
{
    ostr << "<FORWARD>\n";
    if (!forward->getNode().isNull()) {
        ostr << "<ADDRESS>";
        writeEscaped(ostr, forward->getNode());
        ostr << ":";
        writeEscaped(ostr, forward->getPort());
        ostr << "</ADDRESS>\n";
    }
    WXNCIMForward::ForwardListPtr children = forward->getForwardDirectives();
    if (!children.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<WXNCIMForward> > next(*children);
        while (next()) {
            _streamForwardDirective(next.key().Get(), ostr);
        }
    }
    ostr << "</FORWARD>\n";
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > CIMUtil::buildProviderParameterList(
    const WXNValSlist<WXNSmrPtr<WXNCIMParamValue> >& cimList)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > list(
        new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
    WXNValSlistIterator<WXNSmrPtr<WXNCIMParamValue> > next(cimList);
    while (next()) {
        WXNSmrPtr<IWexaActualParameter> param;
        CopySmrPtr(param, next.key());
        list->append(param);
    }
    return list;
}
