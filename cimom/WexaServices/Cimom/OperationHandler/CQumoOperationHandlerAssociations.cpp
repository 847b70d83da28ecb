// Associators, AssociatorNames, References and ReferenceNames: for an
// instance path through the providers of the source class (one thread
// each), for a class path from the class repository on this thread.
#include "CQumoOperationHandler.h"

#include "CIMOMException.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaValue.h"
#include "IPropertyDef.h"
#include "IQumoServer.h"
#include "IWexaAssociatorNamesOperation.h"
#include "IWexaAssociatorsOperation.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaReferenceNamesOperation.h"
#include "IWexaReferencesOperation.h"
#include "IWexaRepository.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "MultiResponseInstanceNameAuthCollector.h"
#include "MultiResponseRefResolvingValueCollector.h"
#include "MultiResponseValueInstanceAuthCollector.h"
#include "OperationHandlerSupport.h"

typedef OperationHandlerSupport Support;

namespace {

typedef WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaValue> > > ValueWriter;
typedef WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaInstanceName> > > NameWriter;

// The frame of the association operations: work answers true once the
// class-based form has written everything and its own completion line.
template <class Work>
void associationFrame(const WXNString& name, IWexaOperation& op, Work work)
{
    try {
        if (work())
            return;
    } catch (const WexaBaseException& e) {
        Support::record(op, e);
    } catch (...) {
        Support::record(op, Support::unknownError());
    }
    Support::completed(name, CQumoOperationHandler::moduleName);
}

WXNSmrPtr<IWexaInstanceName> sourceOf(const WXNSmrPtr<IWexaInstanceName>& source,
                                      const WXNString& name)
{
    if (source.IsNull())
        throw Support::error(name, "Null instanceName found in request.", 1);
    return source;
}

WXNSmrPtr<IWexaInstanceName> classPath(const WXNSmrPtr<IWexaClass>& cls)
{
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        cls->getName(), WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", cls->getNamespace()))));
}

WXNSmrPtr<IWexaValue> classValue(const WXNSmrPtr<IWexaClass>& cls)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(cls));
}

// Hands each class of a class-based answer to the collector as the
// element its writer takes.
template <class Collector, class Item>
void addEach(Collector& collector, const WXNValSlist<WXNSmrPtr<IWexaClass> >& classes, Item item)
{
    WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(classes);
    while (it())
        collector.add(item(it.key()));
}

WXNSmrPtr<IWexaRepository> repositoryOf(qumo::IQumoServer& server)
{
    WXNSmrPtr<IWexaRepository> repository = server.getRepository();
    if (repository.IsNull())
        throw CIMOMException("CIMOM Repository", "The class repository is not available.", 1);
    return repository;
}

// Calls visit(role, referencedClass) for each reference property of the
// class, inherited ones included, until visit answers true.
template <class Visit>
bool forEachReference(const IWexaClass& cls, Visit visit)
{
    IPropertyDefIteratorRef defs = cls.getPropertyDefs(true);
    if (defs.get() == nullptr)
        return false;
    while (defs->hasNext()) {
        const qumo::IPropertyDef& def = defs->next();
        const IWexaType& type = def.getType();
        if (!type.isReference())
            continue;
        if (visit(def.getName(), type.getName()))
            return true;
    }
    return false;
}

}  // namespace

void CQumoOperationHandler::_checkAssociationRequest(const WXNSmrPtr<IWexaOperation>& op,
                                                     const WXNString& assocClass,
                                                     const WXNString& resultClass) const
{
    const WXNString nameSpace = op->getNameSpace();
    _validateNameSpace(nameSpace);
    try {
        _validateClassName(nameSpace, op->getClassName());
        if (!assocClass.isNull())
            _validateClassName(nameSpace, assocClass);
        if (!resultClass.isNull())
            _validateClassName(resultClass);
    } catch (const WexaBaseException& e) {
        // An unknown class of an association request is a bad parameter.
        throw WexaBaseException(e.getType(), e.getWhere(), e.getWho(), e.getMessage(), 4);
    }
    _authorize(authTypeClass, op);
}

template <class T, class Op, class ClassBased, class Deliver>
void CQumoOperationHandler::_handleAssociation(const WXNString& name, const WXNSmrPtr<Op>& op,
                                               IWexaOperation::method_t opType,
                                               const WXNString& assocClass,
                                               const WXNString& providerClass,
                                               ClassBased classBased, Deliver deliver)
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    associationFrame(name, *base, [&] {
        const WXNString nameSpace = base->getNameSpace();
        const WXNString className = base->getClassName();
        _checkAssociationRequest(base, assocClass, op->getResultClass());
        const WXNSmrPtr<IWexaInstanceName> source = sourceOf(op->getSourceInstance(), name);
        _validateKeys(nameSpace, source, name);
        if (source->isClass()) {
            ClassList classes = classBased(nameSpace, className);
            {
                WXNSmrPtr<qumo::IMultiResponse<T> > writer = op->getResponse();
                op->allowComplete();
                deliver(writer, base, *classes);
            }
            Support::completed(name, LogCimomString);
            return true;
        }
        // A source that is not there has no associations to list: every
        // namespace answers it so, whichever providers serve the classes.
        // Whether it is there matters only to an answer that would be empty.
        qumo::IQumoServer& server = _server;
        const int timeout = _transactionTimeout();
        ProviderList providers;
        try {
            providers = _associationProviders(nameSpace, className, providerClass, op->getRole());
        } catch (const WexaBaseException&) {
            if (!_sourceFound(server, timeout, base, source))
                return false;
            throw;
        }
        _callProviders<T>(opType, base, providers,
                          [&server, timeout, base, source] { _sourceFound(server, timeout, base, source); });
        return false;
    });
}

void CQumoOperationHandler::handleAssociators(const WXNSmrPtr<IWexaAssociatorsOperation>& op)
{
    static const WXNString name("handleAssociators");
    const WXNString assocClass = op->getAssociationClass();
    _handleAssociation<WXNSmrPtr<IWexaValue> >(
        name, op, IWexaOperation::ASSOCIATORS, assocClass, assocClass,
        [&](const WXNString& nameSpace, const WXNString& className) {
            return _handleClassBasedAssociators(nameSpace, className, assocClass,
                                                op->getResultClass(), op->getRole(),
                                                op->getResultRole());
        },
        [&](const ValueWriter& writer, const WXNSmrPtr<IWexaOperation>& base,
            const WXNValSlist<WXNSmrPtr<IWexaClass> >& classes) {
            qumo::MultiResponseRefResolvingValueCollector collector(writer, base, *this, &_server);
            addEach(collector, classes, classValue);
        });
}

void CQumoOperationHandler::handleAssociatorNames(
    const WXNSmrPtr<IWexaAssociatorNamesOperation>& op)
{
    static const WXNString name("handleAssociatorNames");
    const WXNString assocClass = op->getAssociationClass();
    _handleAssociation<WXNSmrPtr<IWexaInstanceName> >(
        name, op, IWexaOperation::ASSOCIATORNAMES, assocClass, assocClass,
        [&](const WXNString& nameSpace, const WXNString& className) {
            return _handleClassBasedAssociators(nameSpace, className, assocClass,
                                                op->getResultClass(), op->getRole(),
                                                op->getResultRole());
        },
        [&](const NameWriter& writer, const WXNSmrPtr<IWexaOperation>& base,
            const WXNValSlist<WXNSmrPtr<IWexaClass> >& classes) {
            qumo::MultiResponseInstanceNameAuthCollector collector(writer, base, &_server);
            addEach(collector, classes, classPath);
        });
}

void CQumoOperationHandler::handleReferences(const WXNSmrPtr<IWexaReferencesOperation>& op)
{
    static const WXNString name("handleReferences");
    const WXNString resultClass = op->getResultClass();
    _handleAssociation<WXNSmrPtr<IWexaValue> >(
        name, op, IWexaOperation::REFERENCES, WXNString(), resultClass,
        [&](const WXNString& nameSpace, const WXNString& className) {
            return _handleClassBasedReferences(nameSpace, className, resultClass, op->getRole());
        },
        [&](const ValueWriter& writer, const WXNSmrPtr<IWexaOperation>& base,
            const WXNValSlist<WXNSmrPtr<IWexaClass> >& classes) {
            qumo::MultiResponseValueInstanceAuthCollector collector(writer, base, &_server);
            addEach(collector, classes, classValue);
        });
}

void CQumoOperationHandler::handleReferenceNames(const WXNSmrPtr<IWexaReferenceNamesOperation>& op)
{
    static const WXNString name("handleReferenceNames");
    const WXNString resultClass = op->getResultClass();
    _handleAssociation<WXNSmrPtr<IWexaInstanceName> >(
        name, op, IWexaOperation::REFERENCENAMES, WXNString(), resultClass,
        [&](const WXNString& nameSpace, const WXNString& className) {
            return _handleClassBasedReferences(nameSpace, className, resultClass, op->getRole());
        },
        [&](const NameWriter& writer, const WXNSmrPtr<IWexaOperation>& base,
            const WXNValSlist<WXNSmrPtr<IWexaClass> >& classes) {
            // Class paths are checked like every other delivered item.
            qumo::MultiResponseInstanceNameAuthCollector collector(writer, base, &_server);
            addEach(collector, classes, classPath);
        });
}

CQumoOperationHandler::ProviderList CQumoOperationHandler::_associationProviders(
    const WXNString& nameSpace, const WXNString& className, const WXNString& providerClass,
    const WXNString& role)
{
    if (!providerClass.isNull())
        return _server._selectProviders(nameSpace, className, providerClass);
    ProviderList result(new WXNValSlist<WXNSmrPtr<WexaProviderInfo> >());
    auto addNew = [&](const ProviderList& list) {
        if (list.IsNull())
            return;
        WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*list);
        while (it()) {
            const WXNSmrPtr<WexaProviderInfo>& entry = it.key();
            if (entry.IsNull())
                continue;
            bool known = false;
            WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > seen(*result);
            while (seen() && !known)
                known = seen.key()->getName() == entry->getName();
            if (!known)
                result->append(entry);
        }
    };
    addNew(_server._selectProviders(nameSpace, className));
    // A provider that serves an association of the class but not the class
    // itself (the object manager's hosting of every service) is asked too.
    ClassList associations = _handleClassBasedReferences(nameSpace, className, WXNString(), role);
    WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*associations);
    while (it()) {
        try {
            addNew(_server._selectProviders(nameSpace, className, it.key()->getName()));
        } catch (const CIMOMException& e) {
            Support::log("_associationProviders",
                         "No provider of " + it.key()->getName() + " is asked: " + e.getMessage(),
                         WexaTraceLog::WEXA_WARNING);
        }
    }
    return result;
}

CQumoOperationHandler::ClassList CQumoOperationHandler::_handleClassBasedReferences(
    const WXNString& nameSpace, const WXNString& className, const WXNString& resultClass,
    const WXNString& role)
{
    ClassList result(new WXNValSlist<WXNSmrPtr<IWexaClass> >());
    WXNSmrPtr<IWexaRepository> repository = repositoryOf(_server);
    ClassList candidates = repository->enumerateClasses(nameSpace);
    WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*candidates);
    while (it()) {
        const WXNSmrPtr<IWexaClass>& candidate = it.key();
        if (candidate->findQualifier("Association", true) == nullptr)
            continue;
        const WXNString candidateName = candidate->getName();
        if (!resultClass.isNull() && !candidateName.equalsIgnoreCase(resultClass) &&
            !repository->isChildOf(nameSpace, candidateName, resultClass))
            continue;
        const bool found = forEachReference(*candidate, [&](const WXNString& propertyRole,
                                                            const WXNString& referenced) {
            try {
                if (!repository->isChildOf(nameSpace, className, referenced))
                    return false;
            } catch (const CIMOMException& e) {
                Support::log("_handleClassBasedReferences",
                             "_handleClassBasedReferences caught exception. Message = " +
                                 e.getMessage(),
                             WexaTraceLog::WEXA_ERROR);
                return false;
            }
            return role.isNull() || (!propertyRole.isNull() && propertyRole.equalsIgnoreCase(role));
        });
        if (found)
            result->append(candidate);
    }
    return result;
}

CQumoOperationHandler::ClassList CQumoOperationHandler::_handleClassBasedAssociators(
    const WXNString& nameSpace, const WXNString& className, const WXNString& assocClass,
    const WXNString& resultClass, const WXNString& role, const WXNString& resultRole)
{
    ClassList result(new WXNValSlist<WXNSmrPtr<IWexaClass> >());
    WXNValSlist<WXNString> seen;
    ClassList associations = _handleClassBasedReferences(nameSpace, className, assocClass, role);
    WXNSmrPtr<IWexaRepository> repository = repositoryOf(_server);
    WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*associations);
    while (it()) {
        bool sourceFound = false;
        WXNString sourceRole;
        WXNString sourceClass;
        forEachReference(*it.key(), [&](const WXNString& propertyRole,
                                        const WXNString& propertyClass) {
            WXNString farRole = propertyRole;
            WXNString farClass = propertyClass;
            try {
                const bool matchesSource =
                    farClass.equalsIgnoreCase(className) ||
                    repository->isChildOf(nameSpace, className, farClass);
                if (matchesSource && !sourceFound) {
                    sourceFound = true;
                    sourceRole = farRole;
                    sourceClass = farClass;
                    return false;
                }
                if (!resultRole.isNull() && !resultRole.equalsIgnoreCase(farRole)) {
                    // The result role may name the end first taken as the
                    // source: that end is then the result.
                    if (!sourceFound || !resultRole.equalsIgnoreCase(sourceRole))
                        return false;
                    farRole = sourceRole;
                    farClass = sourceClass;
                }
                if (!resultClass.isNull() && !resultClass.equalsIgnoreCase(farClass) &&
                    !repository->isChildOf(nameSpace, farClass, resultClass))
                    return false;
                WXNSmrPtr<IWexaClass> found = repository->getClass(nameSpace, farClass);
                WXNString key = found->getName();
                key.toLower();
                if (!seen.contains(key)) {
                    result->append(found);
                    seen.append(key);
                }
            } catch (const CIMOMException& e) {
                Support::log("CQumoOperationHandler::_handleClassBasedAssociators", e.getMessage(),
                             WexaTraceLog::WEXA_ERROR);
            }
            return false;
        });
    }
    return result;
}
