#include "CCIMOMClassManager.h"

#include <mutex>

#include "CCIMOMAssociationIndicationFilter.h"
#include "CIMOMException.h"
#include "CIMUtil.h"
#include "IndicationsLog.h"

const char* const CCIMOMClassManager::CATCH_ALL_CLASS = "WexaCimom_CatchAll";
const char* const CCIMOMClassManager::LEGACY_NAMESPACE = "root/vantor/wexaline";

CCIMOMClassManager* CCIMOMClassManager::_cimomClassManager = nullptr;

namespace {

const uint32_t CLASS_MAP_BUCKETS = 150;
const uint32_t CATCH_ALL_INSTANCE_BUCKETS = 1536;
const uint32_t CLASS_INSTANCE_BUCKETS = 10;

void writeEscaped(std::ostream& ostr, const WXNString& text)
{
    if (!text.isNull())
        ostr << CIMUtil::xmlEncode(text).data();
}

// The text with one blank before every fiftieth character (the first
// included), so that long names can wrap in the page; each character is
// escaped on its own, so the blanks fall where they would unescaped.
void writeWrapped(std::ostream& ostr, const WXNString& text)
{
    for (size_t i = 0; i < text.length(); ++i) {
        if (i % 50 == 0)
            ostr << ' ';
        writeEscaped(ostr, WXNString(text[i]));
    }
}

bool isAssociationKind(CCIMOMIndicationFilter::FilterType type)
{
    switch (type) {
    case CCIMOMIndicationFilter::FilterAddAssociation:
    case CCIMOMIndicationFilter::FilterRemoveAssociation:
    case CCIMOMIndicationFilter::FilterEnterRelationship:
    case CCIMOMIndicationFilter::FilterLeaveRelationship:
    case CCIMOMIndicationFilter::FilterEnterAssociation:
    case CCIMOMIndicationFilter::FilterLeaveAssociation:
        return true;
    default:
        return false;
    }
}

}  // namespace

CCIMOMClassManager::CCIMOMClassManager() : _classMap(hashKeyWXNStringToLower, CLASS_MAP_BUCKETS) {}

void CCIMOMClassManager::initialize(WXNSmrPtr<IWexaRepository> repository)
{
    // A second manager would strand the subscriptions of the first.
    static std::mutex once;
    std::lock_guard<std::mutex> guard(once);
    if (_cimomClassManager != nullptr)
        return;
    _cimomClassManager = new CCIMOMClassManager();
    _cimomClassManager->_build(repository);
}

CCIMOMClassManager* CCIMOMClassManager::getInstance()
{
    return _cimomClassManager;
}

void CCIMOMClassManager::_build(WXNSmrPtr<IWexaRepository>& repository)
{
    WXNSmrPtr<CCIMOMClass> catchAll(new CCIMOMClass(
        CATCH_ALL_CLASS, WXNSmrPtr<CCIMOMClass>(),
        WXNSmrPtr<CCIMOMSubscription>(new CCIMOMSubscription(CATCH_ALL_INSTANCE_BUCKETS))));
    insert(catchAll);
    try {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > classes =
            repository->enumerateClasses(LEGACY_NAMESPACE);
        if (classes.IsNull())
            return;
        WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*classes);
        while (it()) {
            if (!it.key().IsNull() && it.key()->getBaseClass().IsNull())
                _createClass(it.key(), catchAll);
        }
    } catch (const CIMOMException& e) {
        indications::serverLog("CIMOM", WXNString("Error in CIMOMClassManager : ") + e.getMessage(),
                               WexaTraceLog::WEXA_TRACE);
    }
}

WXNSmrPtr<CCIMOMClass> CCIMOMClassManager::_createClass(WXNSmrPtr<IWexaClass> wexaClass,
                                                        WXNSmrPtr<CCIMOMClass> parent)
{
    if (wexaClass.IsNull())
        return WXNSmrPtr<CCIMOMClass>();
    const WXNString name = wexaClass->getName();
    WXNSmrPtr<CCIMOMClass> node = lookup(name);
    if (node.IsNull())
        node = new CCIMOMClass(
            name, parent,
            WXNSmrPtr<CCIMOMSubscription>(new CCIMOMSubscription(CLASS_INSTANCE_BUCKETS)));
    parent->addChildClass(node);
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > children = wexaClass->getChildClasses();
    if (!children.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*children);
        while (it())
            _createClass(it.key(), node);
    }
    insert(node);
    return node;
}

WXNSmrPtr<CCIMOMClass> CCIMOMClassManager::lookup(const WXNString& className)
{
    WXNSmrPtr<CCIMOMClass> node;
    _classMap.find(WXNString::toLowerCase(className), node);
    return node;
}

WXNSmrPtr<CCIMOMClass> CCIMOMClassManager::lookup(WXNSmrPtr<IWexaValue> value)
{
    if (value->getType()->isReference())
        return lookup(value->getReference()->getClassname());
    return lookup(value->getAsString());
}

void CCIMOMClassManager::insert(WXNSmrPtr<CCIMOMClass> cimomClass)
{
    _classMap.insert(WXNString::toLowerCase(cimomClass->getClassName()), cimomClass);
}

void CCIMOMClassManager::dump(std::ostream& ostr)
{
    WXNReaderWriterLockGuard guard(_classManagerLock, WXNLOCKTYPE_READER);
    try {
        ostr << "<TABLE BORDER>"
             << "<TR><TH>Relationship Subscriptions</TH></TR>";
        WXNValMapIterator<WXNString, WXNSmrPtr<CCIMOMClass> > nodes(_classMap);
        while (nodes()) {
            WXNSmrPtr<CCIMOMClass> node = nodes.value();
            ostr << "<TR><TD>"
                 << "Class ";
            writeEscaped(ostr, node->getClassName());
            ostr << "</TD>";
            WXNSmrPtr<CCIMOMSubscription> table = node->getSubscription();
            WXNValSlistIterator<WXNSmrPtr<CCIMOMFilterSubscriberMap> > classMaps(
                *table->getClassMapList()->getFilterSubscriberMapList());
            while (classMaps())
                _dumpSubscriberMap(ostr, WXNString(), classMaps.key());
            WXNValMapIterator<WXNString, WXNSmrPtr<CCIMOMIndicationFilterList> > instances(
                *table->getInstanceMapList());
            while (instances()) {
                WXNSmrPtr<CCIMOMIndicationFilterList> list = instances.value();
                WXNString instanceName;
                if (!list->getInstanceName().IsNull())
                    instanceName = list->getInstanceName()->toString();
                WXNValSlistIterator<WXNSmrPtr<CCIMOMFilterSubscriberMap> > maps(
                    *list->getFilterSubscriberMapList());
                while (maps())
                    _dumpSubscriberMap(ostr, instanceName, maps.key());
            }
        }
        ostr << "</TABLE>";
    } catch (...) {
        indications::serverLog("CIndicationManager::dump",
                               "An unknown exception occured while dumping the subscriber info.",
                               WexaTraceLog::WEXA_ERROR);
    }
}

void CCIMOMClassManager::_dumpSubscriberMap(std::ostream& ostr, const WXNString& instanceName,
                                            WXNSmrPtr<CCIMOMFilterSubscriberMap> filterMap)
{
    WXNSmrPtr<CCIMOMIndicationFilter> filter = filterMap->getIndicationFilter();
    CCIMOMIndicationFilter::FilterType type =
        filter.IsNull() ? CCIMOMIndicationFilter::FilterInvalid : filter->getFilterType();
    ostr << "<TR><TH>Subscription Type</TH></TR>"
         << "<TD>" << CCIMOMIndicationFilter::convertFilterTypeToString(type).data()
         << " </TD><TR></TR>";
    ostr << "<TR></TR><TR><TH>Subscriber</TH><TH>Reference Count</TH></TR>";
    WXNValSlistIterator<WXNSmrPtr<CCIMOMSubscriberRecord> > records(
        *filterMap->getSubscriberList());
    while (records()) {
        WXNSmrPtr<CSubscriberID> id = records.key()->getSubscriber()->getSubscriberID();
        ostr << "<TR>"
             << "<TD>";
        writeEscaped(ostr, id->getHostName());
        ostr << ":";
        writeEscaped(ostr, id->getPortNumber());
        ostr << " (" << id->getSessionID() << ") </TD>";
        ostr << "<TD>"
             << "Ref Count: " << records.key()->getReferenceCount() << "<BR>"
             << "</TD>"
             << "</TR>";
    }
    ostr << "</TR><TR></TR><TR></TR><TR></TR>";
    ostr << "<TR><TD><B>InstanceName : </B>";
    writeWrapped(ostr, instanceName);
    ostr << "</TD></TR>";
    if (isAssociationKind(type)) {
        const CCIMOMAssociationIndicationFilter* association =
            dynamic_cast<const CCIMOMAssociationIndicationFilter*>(filter.Get());
        if (association != nullptr) {
            WXNSmrPtr<CCIMOMClass> one = association->getClassOne();
            WXNSmrPtr<CCIMOMClass> two = association->getClassTwo();
            const WXNString keysOne = association->getKeyPropertiesOne();
            const WXNString keysTwo = association->getKeyPropertiesTwo();
            ostr << "<TR><TD><B>InstanceName Left : </B>";
            if (!one.IsNull())
                writeEscaped(ostr, one->getClassName());
            if (!keysOne.isNull()) {
                ostr << ":";
                writeWrapped(ostr, keysOne);
            }
            ostr << "</TD></TR>";
            ostr << "<TR><TD><B>InstanceName Right : </B>";
            if (!two.IsNull())
                writeEscaped(ostr, two->getClassName());
            if (!keysTwo.isNull())
                writeWrapped(ostr, keysTwo);
            ostr << "</TD></TR>";
        }
    }
    ostr << "<TR></TR><TR></TR>";
}
