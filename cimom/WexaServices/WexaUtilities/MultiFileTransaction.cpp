#include "MultiFileTransaction.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSyncUtil.h"
#include "IQumoContextManager.h"
#include "IQumoSharedStore.h"
#include "QumoPluginLoader.h"
#include "UtilityException.h"

namespace {

// Bounds the search for a free name; with 36^8 names a collision is rare.
const int MAX_NAME_ATTEMPTS = 100;

}  // namespace

MultiFileTransaction::MultiFileTransaction(const WXNString& directory, bool commitToPsm)
    : _directory(directory), _commitToPsm(commitToPsm)
{
    if (_directory.isNull())
        throw UtilityException("MultiFileTransaction::MultiFileTransaction",
                               "Invalid directory name", 27139);
    if (!_directory.endsWith("/"))
        _directory += "/";
}

MultiFileTransaction::~MultiFileTransaction()
{
    _removeTemporaryFiles();
    // The file transactions go with the list; each deletes its temporary
    // file unless it was committed.
}

WXNString MultiFileTransaction::_checkFileName(const WXNString& fileName) const
{
    if (fileName.isNull() || fileName.find("/") >= 0 || fileName.find("\\") >= 0)
        throw UtilityException("MultiFileTransaction::addCommitFile",
                               "Invalid filename: " + fileName, 27139);
    return _directory + fileName;
}

WXNString MultiFileTransaction::_generateFileName()
{
    WXNString name;
    if (!FileSyncUtil::randomTmpName(name))
        throw UtilityException("MultiFileTransaction::_generateFileName",
                               "Could not generate a random file name", 27140);
    return name;
}

WXNString MultiFileTransaction::_createTemporaryFile() const
{
    // Created exclusively and owner-only: an existing file or a planted
    // symbolic link of the same name is never written through.
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
        WXNString path = _directory + _generateFileName();
        int fd = FileSyncUtil::createExclusive(path, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            break;
    }
    throw UtilityException("MultiFileTransaction::_createTemporaryFile",
                           "Could not create temporary file in " + _directory, 27140);
}

WXNString MultiFileTransaction::addCommitFile(const WXNString& fileName)
{
    WXNString target = _checkFileName(fileName);
    WXNValSlistIterator<WXNSmrPtr<FileTransaction> > it(_committableFiles);
    while (++it) {
        if (it.key()->commitFileName().equalsIgnoreCase(target))
            return it.key()->temporaryFileName();
    }
    WXNString temporary = _createTemporaryFile();
    WXNSmrPtr<FileTransaction> transaction;
    try {
        // Null once the server's shutdown has ended the handler.
        WXNSmrPtr<qumo::IQumoContextManager> manager =
            qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager();
        qumo::IQumoSharedStore* store = manager.IsNull() ? nullptr : manager->getSharedStore();
        if (store != nullptr)
            transaction = store->createSharedStoreTransaction(temporary, target);
    } catch (...) {
        ::unlink(temporary.buffer());
        throw;
    }
    if (transaction.Get() == nullptr) {
        ::unlink(temporary.buffer());
        throw UtilityException("MultiFileTransaction::addCommitFile",
                               "Could not create temporary file in " + _directory, 27140);
    }
    _committableFiles.append(transaction);
    return temporary;
}

WXNString MultiFileTransaction::addTemporaryFile()
{
    WXNString path = _createTemporaryFile();
    _temporaryFiles.append(path);
    return path;
}

void MultiFileTransaction::addNamedTemporaryFile(const WXNString& fileName)
{
    _temporaryFiles.append(_checkFileName(fileName));
}

void MultiFileTransaction::commit()
{
    WXNValSlistIterator<WXNSmrPtr<FileTransaction> > it(_committableFiles);
    while (++it)
        it.key()->commit();
    _removeTemporaryFiles();
}

void MultiFileTransaction::_removeTemporaryFiles()
{
    WXNValSlistIterator<WXNString> it(_temporaryFiles);
    while (++it)
        ::unlink(it.key().buffer());
    _temporaryFiles.clear();
}
