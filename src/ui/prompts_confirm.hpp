#pragma once

// The session's questions, asked in message boxes.

#include <QWidget>

#include "prompts.hpp"
#include "session/edit_session.hpp"

namespace tessaly::ui {

class PromptsConfirm : public Confirm {
 public:
  // `parent` may be null (no window yet); both must outlive the object.
  PromptsConfirm(Prompts& prompts, QWidget* parent) : prompts_(prompts), parent_(parent) {}

  [[nodiscard]] bool Ask(const Question& question) override;
  // 是 restores the backup of good bytes and 否 accepts the file as it is;
  // with that backup gone, 是 accepts and 否 does not open the file.
  [[nodiscard]] InterruptedChoice Choose(const InterruptedWrite& write) override;

 private:
  Prompts& prompts_;
  QWidget* parent_;
};

}  // namespace tessaly::ui
