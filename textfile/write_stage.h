#pragma once

namespace textfile {

// The steps of a write after which a crash leaves a different state on the disk. A test stops
// a write at each one, as a kill would, and checks what the next run finds.
enum class WriteStage {
  BackupWritten,   // the old bytes are copied and synced, the backup has no name yet
  BackupNamed,     // the backup is named and whole; nothing of the target has changed
  TargetCut,       // a file written in place has its new content and length; its backup stays
  TemporaryNamed,  // the new file has its temporary name, the old file is still in place
  Renamed,         // the new file has the target's name; the folder is not yet synced
};

// Called at each stage; does nothing unless a test set it.
using WriteStageHook = void (*)(WriteStage);
void setWriteStageHook(WriteStageHook hook);
void reachWriteStage(WriteStage stage);

}  // namespace textfile
