// The managed PDF store of an account: copies of PDF files in the account's `files` folder, each
// named by the lower-case hexadecimal SHA-256 of its content and ".pdf".
//
// A content is stored once per account. The source is read exactly once: its bytes are hashed while
// they stream into a temporary file of the same folder (written by a helper thread, so that the
// disk work overlaps the hashing), which is flushed to disk and then moved to
// its managed name without replacing anything already there. So a managed name only ever holds a
// whole file whose content has that digest, even when the source changes while it is read, and a
// failed copy leaves no file under a managed name. An entry already present under the managed name
// counts as the stored copy (`alreadyExists`); the store never removes, renames or overwrites one.
//
// All of it runs on the thread that calls it (the UI thread of the dispatcher); it takes no lock.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "db/account_db.h"
#include "records/answers.h"
#include "support/result.h"

namespace tessarka::file_store {

inline constexpr std::string_view kPdfMimeType = "application/pdf";

// Bytes read from the source per read. A copy holds four such buffers (reading and hashing on the
// calling thread, writing on a helper thread), so memory use does not grow with the file's size.
inline constexpr std::size_t kCopyBufferSize = 1024 * 1024;

// Copies the PDF at `source_path` into the account's store. In order, the first failure answering:
//   the source cannot be found            "source file does not exist"
//   it is not a regular file (a folder, a FIFO, a device; a link to a regular file passes)
//                                          "source path is not a file"
//   its last path component ('/' or '\' separate) has no extension, or one other than "pdf" in any
//   ASCII case                             "only pdf files are supported"
//   the account id                         the texts of db::account_dir
//   the store folder, the read, the temporary file, the move, the size
//                                          the system's message and " (os error N)"
// The store folder (with its missing parents) is created first; the account database need not
// exist.
Result<records::ManagedFileCopyResult> store_managed_pdf(const db::AppDataDir& app_data_dir,
                                                         std::string_view account_id,
                                                         std::string_view source_path);

// The command copy_file_to_managed_store: store_managed_pdf with its arguments unchanged.
Result<records::ManagedFileCopyResult> copy_file_to_managed_store(const db::AppDataDir& app_data_dir,
                                                                  std::string_view account_id,
                                                                  std::string_view source_path);

// The command open_managed_pdf: where the item's primary file (the "primary_pdf" row first, then
// the newest `updated_at`) lies in the account's store. "managed pdf not found" when the item has no
// file row; "managed pdf file does not exist" when nothing is at its path, or when the row's
// `managed_rel_path` is not one plain file name. Database errors answer their texts.
Result<records::ManagedPdfLocation> open_managed_pdf(const db::AppDataDir& app_data_dir,
                                                     std::string_view account_id, std::string_view item_id);

// The path of a managed file in an account folder: `<account folder>/files/<name>`, or nothing when
// `managed_rel_path` is not one plain file name (empty, ".", "..", a '/', a '\' or a NUL in it), so
// that no value read from a database can point outside the store.
std::optional<std::filesystem::path> managed_file_path(const std::filesystem::path& account_folder,
                                                       std::string_view managed_rel_path);

// True when the last component of `path` ('/' and '\' both separate) has the extension "pdf" in
// any ASCII case. Names without a '.', names whose only '.' is the first character, ".." and names
// ending in '.' have no extension.
bool has_pdf_extension(std::string_view path);

}  // namespace tessarka::file_store
