/*
 * Deletes files and checks that they exist, using POSIX calls on a location's path bytes. In Safe
 * mode a deletion also flushes the folder that held the name.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Nostrel/Nostrel.hpp"
#include "PosixErrors.hpp"

namespace Nostrel {

namespace {

// Makes the removal of a name durable: the folder that held it is flushed.
void FlushFolderOf(const Location& location) {
  UniString folder = location.ToDisplayText();
  const UniString name = location.GetLastLocalName();
  // Cutting off the last name keeps the separator: /a/b/c.txt gives /a/b/. A bare c.txt gives an
  // empty folder, which is read as the current one.
  folder.Delete(folder.GetLength() - name.GetLength(), name.GetLength());
  if (folder.IsEmpty()) folder = UniString(".");
  const int descriptor = ::open(Location(folder).ToPathBytes().Get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

ErrorCode FileSystem::Delete(const Location& location, Int32 dataSafety, Int32 accessDenied) {
  if (location.IsEmpty()) return ErrBadLocation;
  const Corbane::CStr path = location.ToPathBytes();
  if (::unlink(path.Get()) != 0) {
    const ErrorCode error = FromSystemError(errno);
    // Only Ignore turns a denied access into success; Fail and Report both pass ErrAccessDenied
    // back.
    return error == ErrAccessDenied && accessDenied == Ignore ? NoError : error;
  }
  if (dataSafety == Safe) FlushFolderOf(location);
  return NoError;
}

bool FileSystem::Exists(const Location& location) {
  if (location.IsEmpty()) return false;
  struct stat info {};
  // stat follows links, so a dangling link counts as absent.
  return ::stat(location.ToPathBytes().Get(), &info) == 0;
}

}  // namespace Nostrel
