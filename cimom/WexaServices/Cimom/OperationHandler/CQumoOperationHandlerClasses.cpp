// EnumerateClasses and EnumerateClassNames, answered from the class
// repository on the request thread; no provider is called.
#include "CQumoOperationHandler.h"

#include "CollectorAccess.h"
#include "IQumoServer.h"
#include "IWexaClass.h"
#include "IWexaEnumerateClassNamesOperation.h"
#include "IWexaEnumerateClassesOperation.h"
#include "IWexaRepository.h"
#include "OperationHandlerSupport.h"

namespace {

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > ClassList;

// Whether the class belongs in the answer for the named class (absent
// when null) and the DeepInheritance flag; access is checked apart.
bool selected(IWexaRepository& repository, const WXNString& nameSpace, const IWexaClass& cls,
              const WXNString& className, bool deepInheritance)
{
    const WXNString name = cls.getName();
    if (!className.isNull()) {
        if (name.equalsIgnoreCase(className))
            return false;
        if (!repository.isChildOf(nameSpace, name, className))
            return false;
        if (deepInheritance)
            return true;
        WXNSmrPtr<IWexaClass> base = cls.getBaseClass();
        return !base.IsNull() && base->getName().equalsIgnoreCase(className);
    }
    return deepInheritance || cls.getBaseClass().IsNull();
}

}  // namespace

template <class Op, class Write>
void CQumoOperationHandler::_enumerateClasses(const WXNSmrPtr<Op>& op, Write write)
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    const WXNString nameSpace = base->getNameSpace();
    _validateNameSpace(nameSpace);
    const WXNString className = base->getClassName();
    if (!className.isNull()) {
        _validateClassName(nameSpace, className);
        _authorize(authTypeMethod, base);
    }
    WXNSmrPtr<IWexaRepository> repository = _server.getRepository();
    if (repository.IsNull())
        throw OperationHandlerSupport::error(moduleName, "The class repository is not available.",
                                             1);
    ClassList classes = repository->enumerateClasses(nameSpace);
    auto writer = op->getResponse();
    op->allowComplete();
    const bool deepInheritance = op->getDeepInheritance();
    WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*classes);
    while (it()) {
        const WXNSmrPtr<IWexaClass>& cls = it.key();
        if (!selected(*repository, nameSpace, *cls, className, deepInheritance))
            continue;
        // A class the caller may not see is left out, not refused.
        if (!qumo::CollectorAccess::classAllowed(_server, base, nameSpace, cls->getName()))
            continue;
        write(writer, cls);
    }
}

void CQumoOperationHandler::handleEnumerateClasses(
    const WXNSmrPtr<IWexaEnumerateClassesOperation>& op)
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    OperationHandlerSupport::run("handleEnumerateClasses", *base, [&] {
        _enumerateClasses(op, [](const WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaClass> > >& w,
                                 const WXNSmrPtr<IWexaClass>& cls) { w->add(cls, true); });
    });
}

void CQumoOperationHandler::handleEnumerateClassNames(
    const WXNSmrPtr<IWexaEnumerateClassNamesOperation>& op)
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    OperationHandlerSupport::run("handleEnumerateClassNames", *base, [&] {
        _enumerateClasses(op, [](const WXNSmrPtr<qumo::IMultiResponse<WXNString> >& w,
                                 const WXNSmrPtr<IWexaClass>& cls) { w->add(cls->getName(), true); });
    });
}
