// A run's hold on its data file, from the export to the end of the import.
//
// Two host sessions of one user share the data folder, and the data file's
// name with it. A session owns the name while it holds an exclusive advisory
// lock (flock) on a lock file beside the data file; every session asks for
// the lock before it removes, creates, reads or deletes anything at that name,
// and one that cannot have it touches nothing. The lock file is removed when
// the lock is given up, so a run leaves nothing behind but what it means to.
//
// Where the data folder's file system takes no locks (a network file system
// without its lock service), the name is used without one, and the run says
// so: the exclusive create and the digest still guard the file.
//
// The hold also keeps the file the export created open, with its length and
// the keyed digest of its bytes as written (DataFileDigest.hpp): the import
// reads that file through the hold, only as far as the export wrote it, and
// only when its bytes are still those; while it is open no other file can
// take its identity, so the deletion at the end takes only that file.
//
// Module storage, like dataFileLocation. The lock is given up at the end of
// the import, when the export fails after taking it, and at unload. A run
// whose import does not run keeps it until its session's next run or unload:
// the data file then holds values that the deletion of the groups took, and
// another session's export would remove it.
#pragma once

#include <climits>

#include "Corbane/Types.hpp"
#include "Nostrel/Nostrel.hpp"
#include "values/DataFileDigest.hpp"

namespace quarnel {

// Which file a descriptor or a name stands for: its device and inode.
struct FileIdentity {
  Corbane::UInt64 device = 0;
  Corbane::UInt64 inode = 0;
  bool known = false;

  friend bool operator==(const FileIdentity& a, const FileIdentity& b) noexcept {
    return a.known && b.known && a.device == b.device && a.inode == b.inode;
  }
};

FileIdentity IdentityOf(int descriptor) noexcept;
// Of what stands at the path, without following a link.
FileIdentity IdentityAt(const char* path) noexcept;

inline constexpr const char* lockFileSuffix = ".lock";

class DataFileHold {
 public:
  // Unlocked: the file system takes no locks; the name is the run's without one.
  enum class Taken { Held, Unlocked, InUse, Failed };

  DataFileHold() = default;
  DataFileHold(const DataFileHold&) = delete;
  DataFileHold& operator=(const DataFileHold&) = delete;
  ~DataFileHold() { Release(); }

  // Holds the lock of the data file at `dataFile`; a lock this session holds
  // already for that file is kept. InUse when another session holds it;
  // Failed when the lock file cannot be made or is not a regular file, or
  // the lock fails in any other way.
  Taken Take(const Nostrel::Location& dataFile);
  bool Holds() const noexcept { return lock_ >= 0; }

  // Takes over the descriptor of the file the export wrote (readable), with
  // what it holds.
  void KeepWritten(int descriptor, const WrittenContent& content) noexcept;
  bool HasWritten() const noexcept { return writtenFile_ >= 0; }
  int WrittenDescriptor() const noexcept { return writtenFile_; }
  const WrittenContent& Content() const noexcept { return content_; }
  const FileIdentity& Written() const noexcept { return written_; }
  // Whether the file holds, from its start, exactly the bytes the export
  // wrote; false too when it cannot be read so far.
  bool WrittenIsIntact() const noexcept;

  // Gives the lock up, removing the lock file if it is still this one, and
  // forgets the written file.
  void Release() noexcept;

 private:
  bool LockFileIsStillOurs() const noexcept;

  int lock_ = -1;
  int writtenFile_ = -1;
  WrittenContent content_;
  // A fixed buffer, so that a hold kept from run to run allocates nothing.
  char lockPath_[PATH_MAX] = {};
  FileIdentity written_;
};

extern DataFileHold dataFileHold;

// Deletes the file the export wrote, when it is still what stands at
// dataFileLocation (whatever else came to stand there stays), and gives the
// hold up.
void DiscardDataFile() noexcept;

}  // namespace quarnel
