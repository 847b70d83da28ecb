#include "FileTransaction.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSyncUtil.h"
#include "UtilityException.h"

FileTransaction::FileTransaction(const WXNString& temporaryFile, const WXNString& commitFile)
    : _temporaryFile(temporaryFile), _commitFile(commitFile), _isCommitted(false)
{
    if (_temporaryFile.isNull())
        throw UtilityException("FileTransaction::FileTransaction",
                               "Name of the temporary file must not be NULL", 27139);
    if (_commitFile.isNull())
        throw UtilityException("FileTransaction::FileTransaction",
                               "Name of the commit file must not be NULL", 27139);
}

FileTransaction::~FileTransaction()
{
    if (!_isCommitted)
        ::unlink(_temporaryFile.buffer());
}

int FileTransaction::_replaceTarget()
{
    // The new version must be on disk, and owner-only, before its name
    // replaces the old one; otherwise a crash could leave an empty target.
    if (!FileSyncUtil::secureAndSync(_temporaryFile))
        return errno != 0 ? errno : EIO;
    return FileSyncUtil::renameDurably(_temporaryFile, _commitFile);
}

void FileTransaction::commit()
{
    if (_isCommitted)
        return;
    ::chmod(_commitFile.buffer(), S_IRUSR | S_IWUSR);
    if (_replaceTarget() != 0)
        throw UtilityException("FileTransaction::commit", "Cannot commit " + _commitFile, 27138);
    ::unlink(_temporaryFile.buffer());
    _isCommitted = true;
}

bool FileTransaction::recover()
{
    if (!_isCommitted && _replaceTarget() == 0)
        _isCommitted = true;
    return _isCommitted;
}
