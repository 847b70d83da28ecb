// com::vantor::pelk::bexl::log::Write: the concrete logger. It writes each
// accepted record as one line (fields from the output mask, the message,
// trailing white space dropped, one newline) to its file, opened on the
// first line after setPath and rotated by size into copies named path.0
// (newest) to path.N-1; without a path, or when the file cannot be
// written, lines go to standard error.
//
// Thread-safety: every operation takes the writer's own lock, so records
// may be written from any thread; a subclass's format runs under it and
// must not call back into the writer.
#ifndef COM_VANTOR_PELK_BEXL_LOG_WRITE_H
#define COM_VANTOR_PELK_BEXL_LOG_WRITE_H

#include <atomic>
#include <cstddef>
#include <fstream>
#include <mutex>

#include "com/vantor/pelk/bexl/log/Log.h"

namespace com::vantor::pelk::bexl::log {

class Write : public Log {
public:
    static const char* const CLASS_NAME;  // "com.vantor.pelk.bexl.log.Write"
    static const Severity DEFAULT_SEVERITY;  // Severity_NOTICE
    static const unsigned int DEFAULT_MASK;  // Mask_ALL

    Write();
    ~Write() override;

    bool isSeveritySatisfied(Severity severity) const override;
    void log(const Module& module, const Header& header, bool force) override;

    String getPath() const;
    // A new path closes the current file; the next line opens the new one
    // (creating its directory's last level) and counts its existing copies.
    void setPath(const String& path);
    unsigned int getOutputMask() const override;
    void setOutputMask(unsigned int mask);
    // The minimum severity written.
    Severity getSeverity() const;
    void setSeverity(Severity severity);
    // LOG_LOCALTIME, shared by every logger; the previous value.
    bool setLocaltime(bool on);
    bool getLocaltime() const;
    // 0: no limit. Fewer copies than exist removes the surplus.
    std::size_t getMaxFileSize() const;
    void setMaxFileSize(std::size_t size);
    std::size_t getMaxNumberOfFiles() const;
    void setMaxNumberOfFiles(std::size_t count);

    // Makes a module bound to another logger known to this one, unless one
    // of that name is registered already; unregisterModule removes every
    // entry of it.
    virtual void registerModule(const Module& module);
    virtual void unregisterModule(const Module& module);

private:
    String copyName(std::size_t index) const;
    void countCopies();
    void removeCopiesFrom(std::size_t first);
    bool openFile();
    void writeLine(const String& line);
    void switchFile();

    mutable std::mutex _lock;
    // Read without the lock: format runs under it.
    std::atomic<unsigned int> _outputMask;
    Severity _severityMin;
    String _path;
    std::ofstream _file;
    std::size_t _maxFileSize;
    std::size_t _maxFiles;
    std::size_t _numFiles;
};

}  // namespace com::vantor::pelk::bexl::log

#endif
