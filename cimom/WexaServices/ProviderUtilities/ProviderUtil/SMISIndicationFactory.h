// qumo::SMISIndicationFactory builds SMI-S life-cycle and alert indication
// instances and the model-path text of instance names. Only static members;
// never instantiated. Every returned indication is a new object the caller
// owns; a life-cycle indication shares (does not copy) its source instance.
// Stateless and re-entrant: safe from any thread without locking.
#ifndef QUMO_SMIS_INDICATION_FACTORY_H
#define QUMO_SMIS_INDICATION_FACTORY_H

#include "CWexaObject.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNScalarTypes.h"

namespace qumo {

class SMISIndicationFactory {
public:
    static const WXNString CIM_INST_CREATION;
    static const WXNString CIM_INST_DELETION;
    static const WXNString CIM_INST_MODIFICATION;
    static const WXNString CIM_ALERT_INDICATION;
    static const WXNString INDICATION_TIME;
    static const WXNString INDICATION_IDENTIFIER;
    static const WXNString SOURCE_INSTANCE;
    static const WXNString SOURCE_INSTANCE_MODEL_PATH;
    static const WXNString PREVIOUS_INSTANCE;
    static const WXNString ALERTING_MANAGED_ELEMENT;
    static const WXNString ALERTING_ELEMENT_FORMAT;
    static const WXNString ALERT_TYPE;
    static const WXNString PERCEIVED_SEVERITY;
    static const WXNString PROBABLE_CAUSE;
    static const WXNString SYSTEM_CREATION_CLASS_NAME;
    static const WXNString SYSTEM_NAME;
    static const WXNString PROVIDER_NAME;

    // Null when the source or its instance name is null.
    static WXNSmrPtr<CWexaObject> createInstCreation(const WXNString& indicationIdentifier,
                                                     const WXNSmrPtr<IWexaObject>& sourceInstance);
    static WXNSmrPtr<CWexaObject> createInstDeletion(const WXNString& indicationIdentifier,
                                                     const WXNSmrPtr<IWexaObject>& sourceInstance);
    // A non-null previous instance is copied into PreviousInstance.
    static WXNSmrPtr<CWexaObject> createInstModification(const WXNString& indicationIdentifier,
                                                         const WXNSmrPtr<IWexaObject>& sourceInstance,
                                                         const WXNSmrPtr<IWexaObject>& previousInstance);
    // Never null.
    static WXNSmrPtr<CWexaObject> createAlertIndication(const WXNString& indicationIdentifier,
                                                        const WXNString& alertingManagedElement,
                                                        WXNuint16 alertingElementFormat, WXNuint16 alertType,
                                                        WXNuint16 perceivedSeverity, WXNuint16 probableCause,
                                                        const WXNString& systemCreationClassName,
                                                        const WXNString& systemName,
                                                        const WXNString& providerName);

    // "//host/namespace:Class.k1=\"v1\",k2=\"v2\"" with keys sorted ignoring
    // case; the name's own host wins unless empty or localhost. Empty for a
    // null name or namespace path. Depth is 0 for a top-level path.
    static WXNString createModelPath(const WXNSmrPtr<IWexaInstanceName>& instanceName, const WXNString& host,
                                     WXNuint16 depth);
    // The same path without host prefix; nested references are local too.
    static WXNString createLocalModelPath(const WXNSmrPtr<IWexaInstanceName>& instanceName, WXNuint16 depth);

private:
    SMISIndicationFactory();
    SMISIndicationFactory(const SMISIndicationFactory&);
    SMISIndicationFactory& operator=(const SMISIndicationFactory&);

    static WXNSmrPtr<CWexaObject> createInst(const WXNString& className, const WXNString& indicationIdentifier,
                                             const WXNSmrPtr<IWexaObject>& sourceInstance);
    static WXNString buildModelPath(const WXNSmrPtr<IWexaInstanceName>& instanceName, const WXNString& host,
                                    WXNuint16 depth);
    static void buildEscapeSequence(WXNuint16 depth, WXNString& out);
};

}  // namespace qumo

#endif
