// CimOverTavraHttpRequest: a parsed REST request in CIM terms: the
// namespace (from the base URI), the class (from the type path or the id),
// the key properties of the addressed instance (from the id, references
// included), the property list (from "fields"), the enumeration context
// (from "enumctx") and the CIM operation the request asks for. The adapter
// builds it right after the parsed request and chooses the REST operation by
// its CIM operation code; every REST operation reads from it. A failed
// mapping raises tavra::TavraException; the repository's own errors pass
// through.
//
// Ownership: lives on the adapter's stack for one request; borrows the
// parsed request, which must outlive it. Not copyable.
// Thread-safety: used by the worker thread of its request; class lookups go
// to the process-wide repository, which serves concurrent callers.
#ifndef CIM_OVER_TAVRA_HTTP_REQUEST_H
#define CIM_OVER_TAVRA_HTTP_REQUEST_H

#include "IWexaInstanceName.h"
#include "IWexaProperty.h"
#include "IWexaRepository.h"
#include "TavraHttpRequest.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WexaProviderPluginManager;

class CimOverTavraHttpRequest {
public:
    enum CimTavraOperations {
        InvalidOperation = 0,
        GetInstance = 1,
        EnumerateInstances = 2,
        EnumerateAllInstances = 3,
        Associators = 4,
        GetClass = 5,
        EnumerateClasses = 6,
        DeleteInstance = 7,
        ModifyInstance = 8,
        CreateInstance = 9,
        InvokeMethod = 10,
        ExecQuery = 11
    };

    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > KeyList;
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;

    static const char* const QUMO_TAVRA_BASE_URI;
    static const char* const KEY_VALUE_SEPARATOR;
    static const char* const KEY_VALUE_PAIR_SEPARATOR;
    static const char* const ENUM_CTX;
    static const char* const INSTANCES_TOKEN;

    explicit CimOverTavraHttpRequest(const TavraHttpRequest& request);

    CimTavraOperations getCimOperation() const;
    WXNString getNameSpace() const { return nameSpace; }
    WXNString getClassName() const { return className; }
    WXNString getPullContext() const { return pullContext; }
    void setPullContext(const WXNString& context) { pullContext = context; }
    // Null when the URI has no id.
    KeyList getKeyProperties() const { return keyProperties; }
    // Never null: empty when the request names no fields.
    PropertyList getPropertyList() const { return propertyList; }
    const TavraHttpRequest& getTavraHttpRequest() const { return tavraRequest; }
    // The request is paginated ("per_page" of at least 1).
    bool isPulledOperation() const;
    // A new name on each call: class, keys (none without id) and namespace.
    WXNSmrPtr<IWexaInstanceName> getInstanceName() const;

private:
    CimOverTavraHttpRequest(const CimOverTavraHttpRequest&) = delete;
    CimOverTavraHttpRequest& operator=(const CimOverTavraHttpRequest&) = delete;

    void initialize();
    void parseBaseUri();
    void parseId();
    void parseParameters();
    // These read the raw id (TavraHttpRequest::getRawTavraId): the key
    // texts they hand on stay raw, and each class name, namespace, key name
    // and value is decoded where it is taken out.
    WXNString extractClassName(const WXNString& id, WXNString& keyText) const;
    KeyList extractKeys2(const WXNString& keyText, int depth) const;
    bool isReference(const WXNString& keyName) const;
    WXNString extractRefString(WXNString& text) const;
    void extractNamespaceClassnameFromRefString(const WXNString& reference,
                                                WXNString& refNameSpace, WXNString& refClassName,
                                                WXNString& refKeyText) const;
    static WXNString removeFisrtSlash(const WXNString& text);
    PropertyList extractPropertyList() const;
    bool isOperationWithId() const;
    bool isTavraOp(TavraHttpRequest::TAVRA_OPERATION op) const { return tavraOperation == op; }
    bool isReadOperation() const;
    bool isModifyOperation() const;
    bool isCreateOperation() const;
    bool isDeleteOperation() const;
    bool isWriteOperation() const;

    void setNameSpace(const WXNString& value) { nameSpace = value; }
    void setClassName(const WXNString& value) { className = value; }
    void setKeyProperties(const KeyList& value) { keyProperties = value; }
    void setPropertyList(const PropertyList& value) { propertyList = value; }

    const TavraHttpRequest& tavraRequest;
    const TavraHttpRequest::TAVRA_OPERATION tavraOperation;
    WXNString nameSpace;
    WXNString className;
    WXNString pullContext;
    KeyList keyProperties;
    PropertyList propertyList;
    WexaProviderPluginManager* pluginManager;
    WXNSmrPtr<IWexaRepository> repository;
};

#endif
