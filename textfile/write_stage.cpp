/*
 * Keeps one test hook in an atomic; each stage report reads it once and calls it only when set.
 */
#include "textfile/write_stage.h"

#include <atomic>

namespace textfile {
namespace {

std::atomic<WriteStageHook> stageHook{nullptr};

}  // namespace

void setWriteStageHook(WriteStageHook hook) { stageHook = hook; }

void reachWriteStage(WriteStage stage) {
  if (const WriteStageHook hook = stageHook) hook(stage);
}

}  // namespace textfile
