/*
 * Asks the user for the configuration file through the host's open dialog, reads it whole and
 * decodes it into the module-wide chosenConfiguration, or refuses it. ReadConfigurationFile checks
 * the file and loads its bytes, and DecodeConfigurationFile turns those bytes into text. Each
 * refusal writes its own report line with FvErr_General. A Cancel writes nothing.
 * ChooseConfiguration clears any earlier choice first, and it clears the choice again when either
 * stage fails. ForgetChosenConfiguration is what empties the shared state.
 */
#include "schema/ConfigurationFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Forvane/EntryTable.hpp"
#include "host/HostApi.hpp"
#include "common/Narrow.hpp"
#include "host/Report.hpp"
#include "schema/ConfigurationText.hpp"

namespace quarnel {

// Its held flag is true only after a read and a decode have both succeeded. Its text is written by
// decoding before that is known, which is why a failure must forget it.
ChosenConfiguration chosenConfiguration;

namespace {

// Only called for a mode that is not S_ISREG. It names the kind for the refusal line and falls
// back to "a special file".
const char* KindOfSpecialFile(mode_t mode) noexcept {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// The configuration's encoding, from its byte-order mark, when it is one the
// host's importers cannot take.
const char* WideEncoding(const Bytes& text) noexcept {
  // The length is checked first, so a file shorter than the mark is never compared past its end.
  const auto starts = [&text](const char* mark, std::size_t length) {
    return text.size() >= length && std::memcmp(text.data(), mark, length) == 0;
  };
  // The four-byte little-endian mark begins with the two-byte one, so UTF-32 must be tested before
  // UTF-16. Otherwise a UTF-32 file would be reported as UTF-16.
  if (starts("\xFF\xFE\0\0", 4) || starts("\0\0\xFE\xFF", 4)) return "UTF-32";
  if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) return "UTF-16";
  return nullptr;
}

// Closes the descriptor on every return of ReadConfigurationFile, including each early refusal. A
// negative descriptor from a failed open is never closed, and copying is deleted so no descriptor
// is closed twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

// Reads the chosen file whole, or reports why it is not handed to the host.
// Only a regular file is read, and exactly as many bytes as it holds: opening
// without blocking keeps a FIFO from holding the run, and the size bounds
// what a device or a link to one could pour in. An empty file is refused
// here, as nothing the importers could take.
bool ReadConfigurationFile(const Nostrel::Location& location, Bytes& text) {
  const Corbane::UniString pathText = location.ToDisplayText();
  const Corbane::CStr path = location.ToPathBytes();
  // Builds "the file PATH" plus the reason and its detail, then returns false, so each check can
  // return it directly.
  const auto refuse = [&pathText](const char* why, const Corbane::UniString& detail) {
    Report(FvErr_General, "Import Properties and Classifications: the file ", Name(pathText), why, Name(detail));
    return false;
  };
  const auto systemReason = [](int error) { return Corbane::UniString(std::strerror(error)); };

  // O_NOCTTY keeps a terminal device from becoming the controlling terminal when it is opened.
  const FileDescriptor file(::open(path.Get(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return refuse(" cannot be read: ", systemReason(errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return refuse(" cannot be read: ", systemReason(errno));
  if (!S_ISREG(info.st_mode))
    return refuse(" is not a regular file but ", Corbane::UniString(KindOfSpecialFile(info.st_mode)));
  const auto size = static_cast<unsigned long long>(info.st_size);
  if (size == 0) return refuse(" is empty", Corbane::UniString());
  // 80 characters hold two 20-digit numbers and the words between them.
  if (size > FvMaxConfigurationBytes) {
    char sizes[80];
    std::snprintf(sizes, sizeof sizes, "%llu bytes, at most %llu", size,
                  static_cast<unsigned long long>(FvMaxConfigurationBytes));
    return refuse(" is larger than the host imports: ", Corbane::UniString(sizes));
  }

  // Exactly the size that fstat gave is read. A short read loops, EINTR retries, and a zero read
  // means the file shrank. Bytes added after fstat are not read.
  text.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(file.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse(" cannot be read: ", systemReason(errno));
    if (n == 0) return refuse(" cannot be read: ", Corbane::UniString("it became shorter while it was read"));
    got += static_cast<std::size_t>(n);
  }
  if (const char* encoding = WideEncoding(text)) {
    Report(FvErr_General, "Import Properties and Classifications: the file ", Name(pathText), " is ", encoding,
           " (it begins with a byte-order mark); the host reads configurations in UTF-8");
    return false;
  }
  return true;
}

// The file's text in the encoding it declares, or why it cannot be had.
bool DecodeConfigurationFile(const Nostrel::Location& location, const Bytes& bytes, Corbane::UniString& text) {
  // The text may already be partly written when decoding fails. ChooseConfiguration then forgets
  // it.
  const Decoded decoded = DecodeConfiguration(bytes, text);
  const Corbane::UniString pathText = location.ToDisplayText();
  const Corbane::UniString encoding = Widen(decoded.encoding);
  switch (decoded.result) {
    case Decoded::Result::Text: return true;
    case Decoded::Result::UnknownEncoding:
      Report(FvErr_General, "Import Properties and Classifications: the file ", Name(pathText), " declares the encoding ",
             Name(encoding), ", which the plug-in does not read (it reads UTF-8, US-ASCII, ISO-8859-1 and windows-1252)");
      return false;
    // A malformed file falls out of the switch to the shared line below. Its line number is
    // already formatted, so it goes in as Shown.
    case Decoded::Result::Malformed: break;
  }
  Report(FvErr_General, "Import Properties and Classifications: the file ", Name(pathText), " is not well-formed ",
         Name(encoding), " at line ", Shown(Corbane::UniString::Printf("%zu", decoded.line)));
  return false;
}

}  // namespace

ConfigurationChoice ChooseConfiguration() {
  ForgetChosenConfiguration();
  const Nostrel::FileType configFile("IFC+SG Config file", "xml", 0, 0, 0, nullptr, nullptr, true);
  Nostrel::Location chosen;
  if (!host::ChooseFileToOpen(Corbane::UniString("Select IFC+SG Classifications and Properties XML File"),
                              "IFC+SG Config File", configFile, chosen))
    return ConfigurationChoice::Cancelled;
  {
    // Scoping the bytes frees the raw copy before the choice is recorded.
    Bytes bytes;
    if (!ReadConfigurationFile(chosen, bytes) || !DecodeConfigurationFile(chosen, bytes, chosenConfiguration.text)) {
      ForgetChosenConfiguration();
      return ConfigurationChoice::Refused;
    }
  }
  // The location and held are set only after both reading and decoding succeeded.
  chosenConfiguration.location = chosen;
  chosenConfiguration.held = true;
  return ConfigurationChoice::Read;
}

void ForgetChosenConfiguration() noexcept {
  chosenConfiguration.text = Corbane::UniString();
  chosenConfiguration.location = Nostrel::Location();
  chosenConfiguration.held = false;
}

}  // namespace quarnel
