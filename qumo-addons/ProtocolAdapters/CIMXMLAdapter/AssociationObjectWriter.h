// cimxmlpa::AssociationObjectWriter: writes one result of Associators or
// References, a value that holds either a class (answered for a class source)
// or an instance, as a VALUE.OBJECTWITHPATH element. A class gets a class
// path on the server's own host name; an instance gets its class definition
// only when class origins were asked for.
//
// Static functions only, no state; safe from any request thread. The handler
// context is borrowed from the operation.
#ifndef CIMXMLPA_ASSOCIATION_OBJECT_WRITER_H
#define CIMXMLPA_ASSOCIATION_OBJECT_WRITER_H

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;

namespace cimxmlpa {

class AssociationObjectWriter {
public:
    // source names the operation's writer in log lines, for example
    // "cimxmlpa::AssociatorsOperation::writeResponse()".
    static void write(CIMXMLStream& out, const WXNSmrPtr<IWexaValue>& item,
                      IWexaOperationHandlerContext* context,
                      const CIMXMLUtil::PropertyList& propertyList, bool includeClassOrigin,
                      const char* source);

private:
    AssociationObjectWriter() = delete;

    static WXNSmrPtr<IWexaClass> classOf(const IWexaObject& instance,
                                         IWexaOperationHandlerContext* context, const char* source);
};

}  // namespace cimxmlpa

#endif
