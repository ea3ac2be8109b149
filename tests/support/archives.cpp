/*
 * Writes a zip or 7z file through a single libarchive handle. The format is chosen first, then
 * encryption when a passphrase is given, and only then is the path opened. Each member's header
 * goes out before its data, and the size in that header has to match the bytes that follow.
 */
#include "support/archives.h"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace quarvel::test {

void writeArchive(const std::filesystem::path& p, ArchiveFormat format,
                  const std::vector<Member>& members, const std::string& passphrase) {
  std::filesystem::create_directories(p.parent_path());
  struct archive* a = archive_write_new();
  // ARCHIVE_WARN is negative and the failure codes lie below it, so mere warnings pass. The
  // message is copied before the free because the error text belongs to the handle.
  const auto check = [&](int r, const char* what) {
    if (r < ARCHIVE_WARN) {
      const std::string why = std::string(what) + ": " + archive_error_string(a);
      archive_write_free(a);
      throw std::runtime_error("writeArchive: " + why);
    }
  };
  check(format == ArchiveFormat::Zip ? archive_write_set_format_zip(a)
                                     : archive_write_set_format_7zip(a),
        "format");
  if (!passphrase.empty()) {
    check(archive_write_set_options(a, "zip:encryption=zipcrypt"), "encryption");
    check(archive_write_set_passphrase(a, passphrase.c_str()), "passphrase");
  }
  check(archive_write_open_filename(a, p.c_str()), "open");
  for (const auto& m : members) {
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(m.data.size()));
    check(archive_write_header(a, e), "header");
    if (!m.data.empty() && archive_write_data(a, m.data.data(), m.data.size()) !=
                               static_cast<la_ssize_t>(m.data.size()))
      check(ARCHIVE_FATAL, "data");
    archive_entry_free(e);
  }
  // Closing writes the archive's directory of members, so it can still fail.
  check(archive_write_close(a), "close");
  archive_write_free(a);
}

}  // namespace quarvel::test
