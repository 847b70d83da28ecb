// FileTransaction: replaces one file by a new version. The caller writes the
// new content to the temporary file; commit() makes it owner-only (0600),
// syncs it and renames it over the target, then syncs the directory, so the
// target is always either the old file or the new one whole. Destroyed
// uncommitted, it deletes the temporary file and the target stays as it was.
// A transaction belongs to one thread.
#ifndef FILETRANSACTION_H
#define FILETRANSACTION_H

#include "ICommittable.h"
#include "WXNString.h"

class FileTransaction : public ICommittable {
public:
    // Raises UtilityException (27139) for an empty name.
    FileTransaction(const WXNString& temporaryFile, const WXNString& commitFile);
    ~FileTransaction() override;

    // Raises UtilityException (27138) when the rename fails; the target then
    // keeps its old content. Does nothing once committed.
    void commit() override;
    // Commits without raising; the result is isCommitted().
    bool recover();
    bool isCommitted() const { return _isCommitted; }
    WXNString temporaryFileName() const { return _temporaryFile; }
    WXNString commitFileName() const { return _commitFile; }

private:
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // 0, or the errno of the failed step.
    int _replaceTarget();

    WXNString _temporaryFile;
    WXNString _commitFile;
    bool _isCommitted;
};

#endif
