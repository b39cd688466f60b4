// The managed PDF store of an account: copies of PDF files in the account's `files` folder, each
// named by the lower-case hexadecimal SHA-256 of its content and ".pdf".
//
// A content is stored once per account. The source is read exactly once: each piece read is
// written to a temporary file of the same folder and hashed from the same buffer, so the digest is
// that of what the file holds. The file is flushed to disk and only then moved to its managed name, without
// replacing anything already there. So a managed name only ever holds a whole file whose content
// has that digest, even when the source changes while it is read or the machine stops half-way,
// and a failed copy leaves no file under a managed name. An entry already present under the
// managed name counts as the stored copy (`alreadyExists`); the store never removes, renames or
// overwrites one.
//
// Many copies in a row (an import) go through a ManagedPdfBatch: a few threads make the copies side
// by side, their temporary files reach the disk with one sync of the file system instead of one
// flush per file, and are moved to their names after it.
//
// A single store runs on the thread that calls it (the UI thread of the dispatcher). A parallel batch
// has worker threads of its own, which are done before its finish() answers.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "db/account_db.h"
#include "records/answers.h"
#include "support/result.h"

namespace tessarka::file_store {

inline constexpr std::string_view kPdfMimeType = "application/pdf";

// Bytes read, then written and hashed, per step of a copy. A small copy uses one such buffer, a
// large one kCopySlots of them; each copying thread makes its buffers once and reuses them, so
// memory use does not grow with the files' sizes or number.
inline constexpr std::size_t kCopyBufferSize = 1024 * 1024;
inline constexpr std::size_t kCopySlots = 16;

// Worker threads of a batch that copies in parallel, at most (never more than the machine's cores).
inline constexpr std::size_t kMaxCopyWorkers = 4;

// Sources at least this long are hashed on a helper thread while the copying thread reads and
// writes them, and their disk writes start during the copy; shorter ones are read, hashed and
// written a buffer at a time by the copying thread alone.
inline constexpr std::size_t kOverlapCopyMin = 8 * 1024 * 1024;

// Copies the PDF at `source_path` into the account's store. In order, the first failure answering:
//   the source cannot be found            "source file does not exist"
//   it is not a regular file (a folder, a FIFO, a device; a link to a regular file passes)
//                                          "source path is not a file"
//   its last path component ('/' or '\' separate) has no extension, or one other than "pdf" in any
//   ASCII case                             "only pdf files are supported"
//   the account id                         the texts of db::account_dir
//   the store folder, the read, the temporary file, the copy, the flush, the move, the size
//                                          the system's message and " (os error N)"
// The store folder (with its missing parents) is created first; the account database need not
// exist. The copy is flushed to disk before it gets its name.
Result<records::ManagedFileCopyResult> store_managed_pdf(const db::AppDataDir& app_data_dir,
                                                         std::string_view account_id,
                                                         std::string_view source_path);

// Copies that reach the disk together. add() hands over one source; the checks and the copy into a
// temporary file of the store folder are those of store_managed_pdf, made at once on the calling
// thread, or by a few worker threads when the batch copies in parallel. No copy is flushed or
// given its managed name before finish(), which flushes every new copy (one sync of the store
// folder's file system for several, a flush of the file for a lone one), then moves each to its
// managed name without replacing anything, and answers every copy in the order it was added, as
// store_managed_pdf would have answered it. A content added twice is copied once: the copy added
// first answers `alreadyExists` false, the others true. Copies not finished when the batch goes
// are removed. In the calling thread's copying, at most one temporary file is open at a time; in
// parallel copying, at most one per worker.
class ManagedPdfBatch {
  public:
    enum class Copying { OnCallingThread, Parallel };

    explicit ManagedPdfBatch(Copying copying = Copying::OnCallingThread);
    ManagedPdfBatch(const ManagedPdfBatch&) = delete;
    ManagedPdfBatch& operator=(const ManagedPdfBatch&) = delete;
    ~ManagedPdfBatch();

    // Hands one source over; answers its place among the answers of finish(), where a refusal or
    // a failed copy answers with store_managed_pdf's text.
    std::size_t add(const db::AppDataDir& app_data_dir, std::string_view account_id,
                    std::string_view source_path);

    // Lets the batch wait for its copies, flush them and name them on a thread of its own while
    // the caller goes on with other work; finish() then only waits for that. Nothing may be added
    // in between.
    void finish_in_background();

    // Waits for every copy handed over since the last finish(), flushes and names the new ones
    // (unless finish_in_background() does) and answers each, in the order they were added; then
    // the batch is empty again.
    std::vector<Result<records::ManagedFileCopyResult>> finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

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
