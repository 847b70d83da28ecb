#include "DocumentStream.h"

namespace tavra {
namespace writer {

// The buffer is a member: it is handed to the stream once it exists.
DocumentStream::DocumentStream() : std::ostream(nullptr) { rdbuf(&buffer); }

DocumentStream::~DocumentStream() {}

}  // namespace writer
}  // namespace tavra
