#include "StreamedBatch.h"

#include "IntrinsicOperationSupport.h"
#include "WXNGenericHTTPOStream.h"
#include "WexaBaseException.h"

namespace cimxmlpa {

StreamedBatch::StreamedBatch()
    : _target(nullptr), _lineBreaks(false), _begun(false), _failure(0), _gathering(false)
{
}

StreamedBatch::~StreamedBatch()
{
    end();
}

void StreamedBatch::begin(WXNGenericHTTPOStream& target, const WXNString& operationName,
                          bool lineBreaks)
{
    _target = &target;
    _owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    _operationName = operationName;
    _lineBreaks = lineBreaks;
}

void StreamedBatch::end()
{
    _out.reset();
    _owner.store(std::thread::id(), std::memory_order_relaxed);
    _target = nullptr;
}

CIMXMLStream& StreamedBatch::stream(WXNGenericHTTPOStream& target)
{
    if (!_out)
        _out.reset(new CIMXMLStream(target));
    return *_out;
}

bool StreamedBatch::_writesHere()
{
    if (_gathering.load(std::memory_order_relaxed))
        return false;
    if (std::this_thread::get_id() == _owner.load(std::memory_order_relaxed) && _target != nullptr)
        return true;
    _gathering.store(true, std::memory_order_relaxed);
    return false;
}

bool StreamedBatch::_startReply()
{
    if (_begun)
        return true;
    _begun = true;
    try {
        _out.reset(new CIMXMLStream(*_target));
        IntrinsicOperationSupport::writeResponseStart(*_out, _operationName, _lineBreaks);
        *_out << (_lineBreaks ? "<IRETURNVALUE>\n" : "<IRETURNVALUE>");
    } catch (const WexaBaseException& e) {
        _fail(e.getCode());
    } catch (...) {
        _fail(1);
    }
    return _failure == 0;
}

}  // namespace cimxmlpa
