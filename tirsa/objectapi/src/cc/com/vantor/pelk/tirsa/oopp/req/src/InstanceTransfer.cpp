#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

#include <memory>
#include <string_view>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/oopp/Instance.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/ReplyText.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace com::vantor::pelk::tirsa::oopp::req::transfer {

namespace bl = bexl::log;

const char* const MISSING_CLASS_NAME =
    "unexpected incoming oopp-xml message. expecting fully qualified class name with encoded instances ";
const char* const MORE_THAN_ONE = "More than one instance in the response";

bool assurePopulated(const api::PropertySet& constraints)
{
    const api::Property* p = constraints.find(api::InstanceConstraints::getAssurePopulated().getName());
    return p != nullptr && p->getValue().isAssigned() && p->getValue().getBoolean();
}

namespace {

api::InstanceRef rebuildText(std::string_view text, const std::string* cl, const OOPPSessionRef& oopp_session,
                             const SessionProxyRef& proxy, bool full, bool mark, ReceivedInstances::Cursor* cursor)
{
    SessionProxyRef through = proxy;
    if (!through) {
        if (cl == nullptr)
            throw SoftwareException(MISSING_CLASS_NAME);
        through = oopp_session->getSession(*cl);
    }
    const api::Session& session = *through;
    // Whole instances of answers only: the host sends the same text for an
    // instance it did not change.
    const bool reuse = full && mark;
    if (reuse)
        if (api::InstanceRef kept = through->received().find(text, cursor))
            return kept;
    const std::string owned(text);
    const serial::Element element(owned);
    api::InstanceRef made = element.reconstitute(session, full);
    if (full && mark)
        if (oopp::Instance* proxied = dynamic_cast<oopp::Instance*>(made.get())) {
            proxied->populated();
            if (reuse)
                through->received().keep(owned, made);
        }
    return made;
}

}  // namespace

api::InstanceRef rebuild(const xml::v1::ins_type& ins, const OOPPSessionRef& oopp_session,
                         const SessionProxyRef& proxy, bool full, bool mark, ReceivedInstances::Cursor* cursor)
{
    const std::string& text = ins;
    return rebuildText(text, ins.cl() ? &ins.cl().get() : nullptr, oopp_session, proxy, full, mark, cursor);
}

api::InstanceRef rebuild(const xml::InstanceText& ins, const OOPPSessionRef& oopp_session,
                         const SessionProxyRef& proxy, bool full, bool mark, ReceivedInstances::Cursor* cursor)
{
    if (!ins.has_class)
        return rebuildText(ins.text, nullptr, oopp_session, proxy, full, mark, cursor);
    const std::string cl(ins.cl);
    return rebuildText(ins.text, &cl, oopp_session, proxy, full, mark, cursor);
}

namespace {

// A reply's ins, parsed whole or read in place, rebuilt in order.
template <typename Texts>
void collectEach(const Texts& texts, const OOPPSessionRef& oopp_session, const SessionProxyRef& proxy,
                 bool full, bool mark, api::InstanceCollector& collector,
                 std::vector<api::InstanceRef>& decomposed, ReceivedInstances::Cursor& cursor)
{
    // What was decomposed is kept for the trace of the request alone.
    const bool kept = traceOn();
    for (const auto& ins : texts) {
        api::InstanceRef inst = rebuild(ins, oopp_session, proxy, full, mark, &cursor);
        collector.add(inst);
        if (kept)
            decomposed.push_back(inst);
    }
}

}  // namespace

bool collectReceived(const xml::v1::rsp_type& rsp, const OOPPSessionRef& oopp_session,
                     const SessionProxyRef& proxy, bool full, bool mark, api::InstanceCollector& collector,
                     std::vector<api::InstanceRef>& decomposed, ReceivedInstances::Cursor& cursor)
{
    collectEach(rsp.ins(), oopp_session, proxy, full, mark, collector, decomposed, cursor);
    return !rsp.last();
}

bool collectReceived(const std::vector<xml::InstanceText>& ins, bool last, const OOPPSessionRef& oopp_session,
                     const SessionProxyRef& proxy, bool full, bool mark, api::InstanceCollector& collector,
                     std::vector<api::InstanceRef>& decomposed, ReceivedInstances::Cursor& cursor)
{
    collectEach(ins, oopp_session, proxy, full, mark, collector, decomposed, cursor);
    return !last;
}

ClassPath::ClassPath(const api::ClassDef& cls)
{
    api::MetaSession::decomposeClassPath(cls.getFqName(), name, ns, true);
}

namespace {

// The marshalled texts kept with an instance, by form: reduced, full.
const char marshalledKinds[2] = {0, 0};

// Whether the text says only what the instance itself holds: a reference
// or an embedded instance is another instance's, which may change alone.
bool selfContained(const api::Instance& instance)
{
    for (CI_AutoPtr_U<api::ConstPropertyIterator> it = instance.getProperties(false); it->hasNext();)
        if (it->next().getValue().getType().getBase() == api::Type::TYPE_REFERENCE)
            return false;
    return true;
}

// The instance's text, made once for as long as the instance stays as it is.
std::shared_ptr<const std::string> marshalled(const api::Instance& instance, bool full)
{
    const void* const kind = &marshalledKinds[full ? 1 : 0];
    const uint64_t before = instance.contentVersion();
    if (before != 0)
        if (const api::Instance::Derived kept = instance.derived(before, kind))
            return std::static_pointer_cast<const std::string>(kept);
    std::shared_ptr<const std::string> text =
        std::make_shared<const std::string>(serial::Element(instance, full).marshal());
    // Kept only when the version stayed what it was before the walk, which
    // held the values it began with: then the text is of that version.
    // Marshalling may fill a sparse instance; the next call keeps it.
    if (before != 0 && instance.contentVersion() == before && selfContained(instance))
        instance.keepDerived(before, kind, text);
    return text;
}

// The wire forms kept with an instance, by form and cl: reduced, full;
// without, with.
const char wireKinds[4] = {0, 0, 0, 0};

}  // namespace

WireRef wire(const api::Instance& instance, bool full, bool with_class)
{
    const void* const kind = &wireKinds[(full ? 1 : 0) + (with_class ? 2 : 0)];
    const uint64_t before = instance.contentVersion();
    if (before != 0)
        if (const api::Instance::Derived kept = instance.derived(before, kind))
            return std::static_pointer_cast<const WireInstance>(kept);
    auto made = std::make_shared<WireInstance>();
    std::string text = serial::Element(instance, full).marshal();
    made->size = text.size();
    const std::string cl = with_class ? instance.getClass().getFqName() : std::string();
    made->clean = xml::writeInstance(text, with_class ? &cl : nullptr, made->element);
    if (!made->clean) {
        made->text.swap(text);
        made->cl = cl;
        return made;
    }
    // As marshalled's: kept only under the version the walk began at.
    if (before != 0 && instance.contentVersion() == before && selfContained(instance))
        instance.keepDerived(before, kind, made);
    return made;
}

std::size_t collectNextWire(api::Session::InstanceIteratorRef& res, std::vector<WireRef>& into, bool& last,
                            bool full, bool with_class)
{
    if (res.get() == nullptr || !res->hasNext()) {
        last = true;
        return 0;
    }
    api::InstanceRef next = res->next();
    into.push_back(wire(*next, full, with_class));
    last = !res->hasNext();
    return into.back()->size;
}

void writeWired(const OoppXmlOps& ops, int64_t id, int64_t req, bool last, const std::vector<WireRef>& parts,
                std::string& out)
{
    std::vector<const std::string*> elements;
    elements.reserve(parts.size());
    xml::v1::rsp_type refused(id, req);
    for (const WireRef& part : parts) {
        if (part->clean) {
            elements.push_back(&part->element);
            continue;
        }
        std::unique_ptr<xml::v1::ins_type> ins(new xml::v1::ins_type(part->text));
        if (!part->cl.empty())
            ins->cl(part->cl);
        refused.ins().push_back(std::move(ins));
    }
    // The others add nothing to what serialize refuses, nor to its order.
    if (!refused.ins().empty()) {
        xml::v1::oopp_type root;
        root.rsp(refused);
        std::string text;
        ops.serialize(root, text);
        throw SoftwareException("oopp-xml cannot carry an instance of the reply");
    }
    const std::size_t from = out.size();
    try {
        xml::writeInstancesReply(id, req, last, elements.data(), elements.size(), out);
    } catch (...) {
        out.resize(from);
        throw;
    }
}

std::size_t append(xml::v1::rsp_type& rsp, const api::Instance& instance, bool full, bool with_class)
{
    const std::shared_ptr<const std::string> kept = marshalled(instance, full);
    const std::string& text = *kept;
    std::unique_ptr<xml::v1::ins_type> ins(new xml::v1::ins_type(text));
    if (with_class)
        ins->cl(instance.getClass().getFqName());
    rsp.ins().push_back(std::move(ins));
    return text.size();
}

std::size_t collectNext(api::Session::InstanceIteratorRef& res, xml::v1::rsp_type& rsp, bool& last,
                        bool full, bool with_class)
{
    if (res.get() == nullptr || !res->hasNext()) {
        last = true;
        return 0;
    }
    api::InstanceRef next = res->next();
    const std::size_t size = append(rsp, *next, full, with_class);
    last = !res->hasNext();
    return size;
}

void notice(const std::string& text)
{
    bl::Module& module = ::com_vantor_pelk_bexl_log_module;
    if (!module.isSeveritySatisfied(bl::Severity_NOTICE))
        return;
    bl::Header record(bl::Severity_NOTICE, __FILE__, __LINE__);
    record.os() << text;
    module += record;
}

api::InstanceRef findSource(const api::SessionRef& session, const std::string& id, const char* skipping)
{
    api::InstanceRef found;
    if (!session) {
        found = api::MetaSession::getMetaSession().findInstance(id, api::PropertySet::EMPTY);
        if (!found)
            notice("meta session could not find instance (skipping) : " + id);
        return found;
    }
    try {
        found = session->findInstance(id, api::PropertySet::EMPTY);
    } catch (const api::Exception& e) {
        notice(std::string(skipping) + id + "[" + e.what() + "]");
        return api::InstanceRef();
    }
    if (!found)
        notice(skipping + id);
    return found;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req::transfer
