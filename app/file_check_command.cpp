#include "app/file_check_command.h"

#include "app/batch_update.h"
#include "app/update_report.h"
#include "platform/console_text.h"

int RunFileCheck(const std::vector<std::string>& tokens) {
  if (tokens.size() != 2) {
    platform::WriteText(stderr, "veltrona: --check takes one update file: veltrona --check FILE\n");
    return kBatchFileNameTooShort;
  }
  BatchParameters parameters;
  parameters.file = tokens[1];
  const BatchOutcome refusal = CheckUpdateFile(parameters);
  if (refusal.code != kBatchOk) {
    platform::WriteText(stderr, "veltrona: " + refusal.cause + "\n");
    return refusal.code;
  }
  const UpdateFileFacts facts = ExamineUpdateFile(parameters.file);
  if (!facts.sha256 || !facts.frames) {
    // Changed between the two readings.
    platform::WriteText(stderr, "veltrona: the update file '" + parameters.file + "' changed while it was read\n");
    return kBatchTransferReadFailed;
  }
  platform::WriteText(stdout, platform::FormatText("%s: a valid update\n"
                                                   "frames:      %lld\n"
                                                   "image bytes: %lld\n"
                                                   "file bytes:  %lld\n"
                                                   "SHA-256:     %s\n",
                                                   parameters.file.c_str(), *facts.frames, *facts.imageBytes,
                                                   *facts.fileBytes, facts.sha256->c_str()));
  return 0;
}
