// qumo::IMarker: an entry of a multi-response collection that is not a
// result. The reader runs process() when the marker reaches the front of the
// queue, in queue order with the results; once the reader has given up the
// collection, the collection runs it at once. A real marker answers true from
// isMarker(); the collection's own wrapper around a result answers false.
//
// process() may run on the reader's thread with the collection's lock held,
// or on the adding thread without it: it must not wait for another thread
// that needs that lock.
//
// The order of the virtual operations is a binary layout: never reorder.
#ifndef QUMO_IMARKER_H
#define QUMO_IMARKER_H

namespace qumo {

class IMarker {
public:
    virtual bool isMarker() const = 0;
    virtual void process() const = 0;
    virtual ~IMarker() {}
};

}  // namespace qumo

#endif
