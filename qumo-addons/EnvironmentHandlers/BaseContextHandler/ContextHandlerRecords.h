// The implementation records a context handler keeps behind each of its
// three components. The default handler has nothing to keep, so they are
// empty; a replacement handler for another installation fills its own.
#ifndef QUMO_CONTEXTHANDLERRECORDS_H
#define QUMO_CONTEXTHANDLERRECORDS_H

namespace qumo {

struct QumoContextUtilitiesImp {
};

struct QumoSharedStoreImp {
};

struct QumoCommunicationThreadImp {
};

}  // namespace qumo

#endif
