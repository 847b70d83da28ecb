// MultiFileTransaction: replaces a set of files of one directory together.
// addCommitFile() hands out a new, owner-only temporary file for each target
// (made through the context handler's shared store); commit() commits the
// targets in the order they were added and then removes the scratch files.
// There is no undo of targets already committed when a later one fails.
// Destroyed, it removes the scratch files and every uncommitted temporary
// file. A transaction belongs to one thread.
#ifndef MULTIFILETRANSACTION_H
#define MULTIFILETRANSACTION_H

#include "FileTransaction.h"
#include "ICommittable.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class MultiFileTransaction : public ICommittable {
public:
    // Raises UtilityException (27139) for an empty directory; "/" is added
    // when the directory does not end with one.
    MultiFileTransaction(const WXNString& directory, bool commitToPsm);
    ~MultiFileTransaction() override;

    // The temporary file to write the new content of directory + fileName
    // to; the same target (without regard to case) gets the same file.
    WXNString addCommitFile(const WXNString& fileName);
    // A new empty scratch file in the directory, removed at the end.
    WXNString addTemporaryFile();
    // Registers directory + fileName for removal; nothing is created.
    void addNamedTemporaryFile(const WXNString& fileName);
    void commit() override;

private:
    MultiFileTransaction(const MultiFileTransaction&) = delete;
    MultiFileTransaction& operator=(const MultiFileTransaction&) = delete;

    WXNString _checkFileName(const WXNString& fileName) const;
    static WXNString _generateFileName();
    WXNString _createTemporaryFile() const;
    void _removeTemporaryFiles();

    WXNString _directory;
    [[maybe_unused]] bool _commitToPsm;
    WXNValSlist<WXNString> _temporaryFiles;
    WXNValSlist<WXNSmrPtr<FileTransaction> > _committableFiles;
};

#endif
