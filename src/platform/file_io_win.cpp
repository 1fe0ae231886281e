// Whole-file reading and crash-safe writing on Windows: UTF-8 paths through the wide API, and the
// replace done by MoveFileExW, which (unlike rename) may land on an existing file.
#include <cstdio>

#include "common/file_io.hpp"
#include "platform/win_utf8.hpp"

using plat::win::widen;

namespace {

// Owns one file handle and closes it at scope exit unless it holds INVALID_HANDLE_VALUE, which
// CreateFileW gives on failure. Copies are deleted, so a handle is closed only once.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// A missing parent folder (path not found) counts as missing, just like a missing file.
bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path) {
  return readWholeStream(_wfopen(widen(path).c_str(), L"rb"));
}

FileRead readFileBounded(const std::string& path, size_t maxBytes) {
  FileRead result;
  auto fail = [&](ReadOutcome outcome, std::string reason) {
    result.outcome = outcome;
    result.reason = std::move(reason);
    result.bytes.clear();
    return result;
  };
  std::wstring wide = widen(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD e = GetLastError();
    if (isMissing(e)) return fail(ReadOutcome::Missing, "missing");
    return fail(ReadOutcome::Unreadable, plat::win::errorText(e));
  }
  // Caught before CreateFileW, which cannot open a folder without backup semantics, so the reason
  // can name the folder.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return fail(ReadOutcome::Unreadable, "a folder is in its place");
  // Others may keep reading, writing, renaming or deleting the file while it is read here.
  Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    // The file can vanish between the attribute check and the open, so missing is checked again.
    if (isMissing(e)) return fail(ReadOutcome::Missing, "missing");
    return fail(ReadOutcome::Unreadable, plat::win::errorText(e));
  }
  // A device or a pipe in the file's place would block a read.
  if (GetFileType(file.h) != FILE_TYPE_DISK) return fail(ReadOutcome::Unreadable, "not a plain file");
  auto tooLarge = [&] { return fail(ReadOutcome::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes"); };
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.h, &size)) return fail(ReadOutcome::Unreadable, plat::win::errorText(GetLastError()));
  // Handle closes the file on this return and on every other one.
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) return tooLarge();
  result.bytes.reserve(static_cast<size_t>(size.QuadPart));
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.h, buf, sizeof buf, &got, nullptr))
      return fail(ReadOutcome::Unreadable, plat::win::errorText(GetLastError()));
    if (got == 0) break;
    result.bytes.append(buf, got);
    if (result.bytes.size() > maxBytes) return tooLarge();
  }
  result.outcome = ReadOutcome::Read;
  return result;
}

bool writeWholeFile(const std::string& path, std::string_view data) {
  std::wstring target = widen(path);
  std::wstring tmp = widen(path + ".tmp");
  bool ok = true;
  {
    // CREATE_ALWAYS truncates a leftover temporary file, and no one else may open it while it is
    // written.
    Handle file(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) return false;
    const char* p = data.data();
    size_t left = data.size();
    while (ok && left > 0) {
      // WriteFile takes a DWORD length, so the data goes out in pieces of at most 1 GiB: 2.5 GiB
      // left goes as 1, 1 and 0.5 GiB.
      DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
      DWORD wrote = 0;
      // A write of zero bytes also counts as failure, so the loop cannot go on without progress.
      if (!WriteFile(file.h, p, chunk, &wrote, nullptr) || wrote == 0) ok = false;
      p += wrote;
      left -= wrote;
    }
    if (ok && !FlushFileBuffers(file.h)) ok = false;
  }
  // The block above has closed the temporary file before this move. MOVEFILE_WRITE_THROUGH returns
  // only once the move is flushed, and on any failure the temporary file is removed.
  if (!ok || !MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(tmp.c_str());
    return false;
  }
  return true;
}

bool ensureDirectory(const std::string& path) {
  std::wstring wide = widen(path);
  // A folder already there counts as success; a file in its place or a missing parent gives false.
  if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
