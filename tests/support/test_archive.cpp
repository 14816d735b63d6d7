/*
 * Writes a tar.gz or zip file through libarchive from a list of entries, taking names, modes and
 * link targets as given. An entry's header goes out first and then, for a file with content, its
 * bytes; the closing call completes the archive. A failed ASSERT returns from the function at that
 * point and leaves a partial file behind.
 */
#include "support/test_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <memory>

namespace lumeno::testing {

void build_archive(const std::filesystem::path& path, ArchiveFormat format,
                   const std::vector<ArchiveEntry>& entries) {
  // The deleter frees the writer on the early return of a failed ASSERT too.
  std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                 &archive_write_free);
  if (format == ArchiveFormat::TarGz) {
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_add_filter_gzip(writer.get());
  } else {
    archive_write_set_format_zip(writer.get());
  }
  ASSERT_EQ(archive_write_open_filename(writer.get(), path.c_str()), ARCHIVE_OK);
  for (const auto& item : entries) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        &archive_entry_free);
    archive_entry_set_pathname(entry.get(), item.name.c_str());
    archive_entry_set_perm(entry.get(), item.mode);
    switch (item.kind) {
      case ArchiveEntry::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // The header carries the size, so it has to be set before the header is written and must
        // match the bytes that follow.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.data.size()));
        break;
      case ArchiveEntry::Folder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        break;
      case ArchiveEntry::Symlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), item.data.c_str());
        break;
      case ArchiveEntry::Hardlink:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // The target is what makes this a link: the type stays that of a regular file, and no data
        // is written for it.
        archive_entry_set_hardlink(entry.get(), item.data.c_str());
        break;
      case ArchiveEntry::Device:
        archive_entry_set_filetype(entry.get(), AE_IFCHR);
        archive_entry_set_rdevmajor(entry.get(), 1);
        archive_entry_set_rdevminor(entry.get(), 3);
        break;
    }
    ASSERT_EQ(archive_write_header(writer.get(), entry.get()), ARCHIVE_OK)
        << archive_error_string(writer.get());
    if (item.kind == ArchiveEntry::File && !item.data.empty()) {
      ASSERT_EQ(archive_write_data(writer.get(), item.data.data(), item.data.size()),
                static_cast<la_ssize_t>(item.data.size()));
    }
  }
  // Closing writes the end of the archive, such as the zip directory, so a failure here still
  // means a broken file.
  ASSERT_EQ(archive_write_close(writer.get()), ARCHIVE_OK);
}

}  // namespace lumeno::testing
