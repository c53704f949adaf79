/*
 * Asks the session's questions as yes/no boxes. For an interrupted write, yes restores when a
 * backup exists and accepts otherwise, while no accepts or stops respectively.
 */
#include "prompts_confirm.hpp"

#include "session/messages.hpp"
#include "utf8.hpp"

namespace tessaly::ui {

bool PromptsConfirm::Ask(const Question& question) {
  return prompts_.AskYesNo(Utf8(QuestionText(question)), parent_);
}

InterruptedChoice PromptsConfirm::Choose(const InterruptedWrite& write) {
  const bool yes = prompts_.AskYesNo(Utf8(InterruptedQuestion(write)), parent_);
  if (write.backupExists) return yes ? InterruptedChoice::kRestore : InterruptedChoice::kAccept;
  return yes ? InterruptedChoice::kAccept : InterruptedChoice::kStop;
}

}  // namespace tessaly::ui
