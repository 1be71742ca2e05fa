#include "values/DataFileHold.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/Report.hpp"
#include "values/DataFile.hpp"

namespace quarnel {

DataFileHold dataFileHold;

namespace {

FileIdentity IdentityFrom(const struct stat& info) noexcept {
  return FileIdentity{static_cast<Corbane::UInt64>(info.st_dev), static_cast<Corbane::UInt64>(info.st_ino), true};
}

// Another session may give its lock up between our open and our lock, and
// remove the file we locked; the next try then finds the name free or taken.
constexpr int lockTries = 3;

}  // namespace

FileIdentity IdentityOf(int descriptor) noexcept {
  struct stat info {};
  return ::fstat(descriptor, &info) == 0 ? IdentityFrom(info) : FileIdentity{};
}

FileIdentity IdentityAt(const char* path) noexcept {
  struct stat info {};
  return ::lstat(path, &info) == 0 ? IdentityFrom(info) : FileIdentity{};
}

DataFileHold::Taken DataFileHold::Take(const Nostrel::Location& dataFile) {
  const Corbane::CStr dataPath = PathText(dataFile);
  const std::size_t length = dataPath.GetLength();
  if (length == 0 || length + std::strlen(lockFileSuffix) >= sizeof lockPath_) return Taken::Failed;
  char path[sizeof lockPath_];
  std::memcpy(path, dataPath.Get(), length);
  std::strcpy(path + length, lockFileSuffix);

  if (Holds() && std::strcmp(path, lockPath_) == 0 && LockFileIsStillOurs()) return Taken::Held;
  Release();
  for (int attempt = 0; attempt < lockTries; ++attempt) {
    // Read-only and never written: a lock file that is a hard link to some
    // other file leaves that file as it is. No link is followed, and a FIFO
    // does not block the open.
    const int lock = ::open(path, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (lock < 0) return Taken::Failed;
    struct stat info {};
    if (::fstat(lock, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(lock);
      return Taken::Failed;
    }
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      const bool noLocks = error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
      // Without locks the lock file means nothing; it does not stay behind.
      if (noLocks && IdentityAt(path) == IdentityFrom(info)) ::unlink(path);
      ::close(lock);
      if (noLocks) return Taken::Unlocked;
      return error == EWOULDBLOCK ? Taken::InUse : Taken::Failed;
    }
    if (IdentityAt(path) == IdentityFrom(info)) {
      lock_ = lock;
      std::memcpy(lockPath_, path, sizeof lockPath_);
      return Taken::Held;
    }
    ::close(lock);
  }
  return Taken::InUse;
}

void DataFileHold::KeepWritten(int descriptor, const WrittenContent& content) noexcept {
  if (writtenFile_ >= 0) ::close(writtenFile_);
  writtenFile_ = descriptor;
  content_ = content;
  written_ = writtenFile_ >= 0 ? IdentityOf(writtenFile_) : FileIdentity{};
}

bool DataFileHold::WrittenIsIntact() const noexcept {
  if (writtenFile_ < 0) return false;
  DataFileDigest digest(content_.key);
  char block[16384];
  for (Corbane::UInt64 at = 0; at < content_.length;) {
    const auto wanted = static_cast<std::size_t>(std::min<Corbane::UInt64>(sizeof block, content_.length - at));
    const ssize_t count = ::pread(writtenFile_, block, wanted, static_cast<off_t>(at));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    digest.Add(block, static_cast<std::size_t>(count));
    at += static_cast<Corbane::UInt64>(count);
  }
  return digest.Value() == content_.digest;
}

bool DataFileHold::LockFileIsStillOurs() const noexcept { return IdentityAt(lockPath_) == IdentityOf(lock_); }

void DataFileHold::Release() noexcept {
  KeepWritten(-1, WrittenContent{});
  if (!Holds()) return;
  // Removed while still locked, so that no session locks a file that is
  // already gone from the name without finding out (Take compares them).
  if (LockFileIsStillOurs()) ::unlink(lockPath_);
  ::close(lock_);
  lock_ = -1;
  lockPath_[0] = '\0';
}

void DiscardDataFile() noexcept {
  try {
    if (IdentityAt(PathText(dataFileLocation).Get()) == dataFileHold.Written())
      Nostrel::FileSystem::Delete(dataFileLocation, Nostrel::FileSystem::Fast, Nostrel::FileSystem::Report);
  } catch (...) {
    // Out of memory for the path: the file stays, and so does nothing else;
    // the run says memory ran out.
    NoteOutOfMemory();
  }
  dataFileHold.Release();
}

}  // namespace quarnel
