#pragma once

#include <string>
#include <string_view>

#include "textfile/file_descriptor.h"

// The system's file calls as the ways of writing a user's file use them: whole writes, synced
// copies, new files in a folder held open, and their extended attributes.
namespace textfile::file_calls {

// Names of the writer's own files: short and of one pattern, so that a target's long name
// never makes them too long, and a user can tell them apart.
inline constexpr std::string_view kTemporaryPrefix = ".foliora-";
inline constexpr std::string_view kBackupPrefix = ".foliora-backup-";
inline constexpr std::size_t kRandomLetters = 6;

// Writes all of bytes at offset (or at the current position when offset is negative);
// returns 0 or the errno of the failure. written, when given, learns how many bytes went.
// A stoppable write, into a FIFO or device whose reader may stop reading, gives up once a stop
// is requested, so that the reader cannot hold the run forever; a write into a regular file
// never waits that way, and goes on so that old bytes can still be put back.
int writeAll(int fd, std::string_view bytes, long long offset = -1, std::size_t* written = nullptr,
             bool stoppable = false);

// Copies size bytes from the start of one file to the start of another; returns 0 or errno.
int copyBytes(int from, int to, long long size);

// Syncs a file; returns 0 or errno. A FIFO or device that cannot be synced has nothing to sync.
int syncFile(int fd);

// Makes a change of a folder's names (a new, renamed or removed file) last.
void syncFolder(int folder);

// The path of a file in a folder, as messages name it.
std::string inFolder(const std::string& folder, std::string_view name);

// A name of the prefix followed by random letters.
std::string randomName(std::string_view prefix);

// Whether a file without a name can be made and later named through /proc/self/fd.
bool unnamedFilesWork();

// Every file the writer makes is locked by its run until it is closed, so that a later run
// can tell a leftover of a killed run from a file being written (see removeLeftovers()).

// Makes a file without a name in the folder, open for reading and writing and locked; -1 with
// errno set where the file system cannot.
FileDescriptor unnamedFileIn(int folder, int mode);

// Gives an unnamed file a free name of the prefix's pattern in the folder; returns the name,
// or an empty string with errno set.
std::string nameUnnamedFile(int fd, int folder, std::string_view prefix);

// Makes a named file of the writer's temporary pattern in the folder, open and locked; name
// learns its name; -1 with errno set on failure.
FileDescriptor lockedTemporaryIn(int folder, int mode, std::string& name);

// Renames a file of the folder to a free name of the prefix's pattern, never over another
// file; returns the new name, or an empty string with errno set.
std::string renameToFreeName(int folder, const std::string& from, std::string_view prefix);

// Removes what killed runs of this user left in the folder under the temporary pattern: a file
// the user owns, with one name, that no run holds locked.
void removeLeftovers(int folder);

// Gives the file every extended attribute of the file from, its access control list among
// them; false when one cannot be given. A file system without extended attributes has none
// to give.
bool copyExtendedAttributes(int from, int to);

// Takes off a file the access control list it took from its folder's default, so that its
// mode alone says who may open it; false when it stays.
bool dropAccessList(int fd);

}  // namespace textfile::file_calls
