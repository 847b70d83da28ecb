// The byte moving under the certificate tool's readers and writers: memory
// streams, whole-file reads and writes, and the status for a refusal the
// toolkit does not explain itself. Stateless; callable from any thread.
#ifndef TORVANE_CERT_IO_H
#define TORVANE_CERT_IO_H

#include <cstddef>

#include "WXNBasicBuffer.h"
#include "WXNString.h"

typedef struct bio_st BIO;

namespace torvane {

void freeBio(BIO* bio);
// A memory stream holding a copy of n bytes, or null.
BIO* memoryStreamOf(const unsigned char* bytes, size_t n);
// Appends everything the memory stream holds.
void appendStream(BIO* memory, WXNSecureBuffer& out);
// The whole file, or false (the toolkit's error queue says why).
bool readFile(const WXNString& fileName, WXNSecureBuffer& out);
// Replaces the file (owner-only) through a temporary file and a rename, so
// a failed write keeps the old content; a failure throws type
// "TorvaneCert", who and message followed by a code.
void replaceFile(const WXNString& fileName, const WXNSecureBuffer& data, const char* who,
                 const char* message);
// Queues a status for a step the toolkit refuses without a reason.
void queueUnsupported();

}  // namespace torvane

#endif
