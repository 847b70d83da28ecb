// cimxmlpa::StreamedBatch: the batch of an Open or a Pull written while the
// handler hands it over. The session delivers a batch one result at a time
// on the request's own thread; rather than gather the whole batch and write
// it once the handler has returned, the operation's response (Response)
// writes each result as it comes, so the provider makes the next one while
// this one goes out. Results handed over on another thread, or to an
// operation not run through process (no target), are gathered in the
// operation's collection as before and written by writeResponse; once one
// was, all that follow are, so the order stays the order of delivery.
//
// The reply's bytes are those of a gathered batch: the reply's start and
// "<IRETURNVALUE>" before the first result, the results, then what
// PulledOperationSupport::writeBatch adds. A written result counts as
// accepted by the collection, so a status recorded after it is kept but
// not reported, as for a gathered one. A failure while a result is written
// stops the writing: the results that follow are taken and dropped, and
// writeBatch then gives the reply up as it does for a gathered batch.
// Its long bodies' blocks leave from a sending thread while the next are
// formatted (CIMXMLStream), as a plain enumeration's do.
//
// Ownership: a member of its operation; the reply's stream is its own from
// the first written result (or writeResponse) until end(), which must come
// while the target lives. Thread-safety: the request's thread; a Response
// may be called on any thread and then gathers.
#ifndef CIMXMLPA_STREAMED_BATCH_H
#define CIMXMLPA_STREAMED_BATCH_H

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "CIMXMLStream.h"
#include "IMultiResponse.h"
#include "MultiResponseCollection.h"
#include "MultiResponseWriter.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNGenericHTTPOStream;

namespace cimxmlpa {

class StreamedBatch {
public:
    template <class T>
    class Response;

    // Ends the batch when it leaves its scope (writeResponse's).
    class Scope {
    public:
        explicit Scope(StreamedBatch& batch) : _batch(batch) {}
        ~Scope() { _batch.end(); }

    private:
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        StreamedBatch& _batch;
    };

    StreamedBatch();
    ~StreamedBatch();

    // Results handed over on this thread from now on are written to target,
    // in a reply to operationName (lineBreaks as for writeBatch).
    void begin(WXNGenericHTTPOStream& target, const WXNString& operationName, bool lineBreaks);
    // Releases the reply's stream (what it still holds is handed over and
    // a failure swallowed: writeResponse flushes it first) and stops
    // writing.
    void end();

    // Whether the reply has begun: its start and first result are written.
    bool begun() const { return _begun; }
    // The status of the failure that stopped the writing, or 0.
    int failure() const { return _failure; }
    // The reply's stream: the one the results went to, else a new one over
    // target.
    CIMXMLStream& stream(WXNGenericHTTPOStream& target);

private:
    StreamedBatch(const StreamedBatch&) = delete;
    StreamedBatch& operator=(const StreamedBatch&) = delete;

    // Whether a result handed over now may be written (else it is
    // gathered, and so is every later one).
    bool _writesHere();
    // The reply's start before the first result; a failure is recorded.
    bool _startReply();
    void _fail(int code) { _failure = code != 0 ? code : 1; }

    WXNGenericHTTPOStream* _target;
    // The request's thread between begin and end; only it reads _target.
    std::atomic<std::thread::id> _owner;
    WXNString _operationName;
    bool _lineBreaks;
    std::unique_ptr<CIMXMLStream> _out;
    bool _begun;
    int _failure;
    // Set by whichever thread hands over a result that is gathered.
    std::atomic<bool> _gathering;
};

// The response the handler fills: writes a result through writeOne when the
// batch may, else adds it to the collection through a writer of its own
// (registered for as long as the response lives, as any writer).
template <class T>
class StreamedBatch::Response : public qumo::IMultiResponse<T> {
public:
    typedef std::function<void(CIMXMLStream&, const T&)> WriteOne;

    Response(StreamedBatch& batch, const WXNSmrPtr<qumo::MultiResponseCollection<T> >& collection,
             WriteOne writeOne)
        : _batch(batch), _collection(collection), _writer(collection),
          _writeOne(std::move(writeOne))
    {
    }
    ~Response() override {}

    void Close() override { _writer.Close(); }
    void setErrorCode(int code) override { _writer.setErrorCode(code); }

    // A result the collection would not take (input ended) goes to it all
    // the same, to be refused or dropped as it would be.
    bool add(T item, bool throwOnAbort) override
    {
        if (!_batch._writesHere() || !_collection->acceptDelivered())
            return _writer.add(std::move(item), throwOnAbort);
        if (_batch._failure != 0 || !_batch._startReply())
            return true;
        try {
            _writeOne(*_batch._out, item);
        } catch (const WexaBaseException& e) {
            _batch._fail(e.getCode());
        } catch (...) {
            _batch._fail(1);
        }
        return true;
    }

private:
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;

    StreamedBatch& _batch;
    WXNSmrPtr<qumo::MultiResponseCollection<T> > _collection;
    qumo::MultiResponseWriter<T> _writer;
    WriteOne _writeOne;
};

}  // namespace cimxmlpa

#endif
