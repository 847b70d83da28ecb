#include "CallStores.h"

#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

thread_local CallStores* openCall = nullptr;

}  // namespace

CallStores::CallStores() : outer(openCall)
{
    openCall = this;
}

CallStores::~CallStores()
{
    openCall = outer;
    if (outer == nullptr)
        return;
    if (first && !outer->first)
        outer->first = std::move(first);
    for (std::function<void()>& undo : undos)
        outer->undos.push_back(std::move(undo));
}

void CallStores::check()
{
    if (!first)
        return;
    for (auto undo = undos.rbegin(); undo != undos.rend(); ++undo) {
        try {
            (*undo)();
        } catch (const api::Exception& e) {
            // What cannot be taken back stays as the failed write left it.
            xmlreaderLog(com::vantor::pelk::bexl::log::Severity_ERROR, __FILE__, __LINE__,
                         std::string("not taken back: ") + e.what());
        }
    }
    undos.clear();
    throw api::Exception(*first);
}

void CallStores::onFailure(std::function<void()> undo)
{
    if (openCall != nullptr)
        openCall->undos.push_back(std::move(undo));
}

void CallStores::failed(const api::Exception& e)
{
    if (openCall != nullptr && !openCall->first)
        openCall->first.reset(new api::Exception(e));
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
