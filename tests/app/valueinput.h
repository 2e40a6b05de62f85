#pragma once
// Answers the one-value input questions (the copies question, ...) from a queue while it
// lives; an empty queue answers as Escape does. Every question asked is recorded.

#include <utility>
#include <vector>

#include "platform/core/value.h"
#include "proclib/syssvc/dates.h"

namespace apptest {

class Inputs {
 public:
  explicit Inputs(std::vector<platform::Value> answers = {}) : answers_(std::move(answers)) {
    previous_ = kerno::setValueInput([this](const kerno::ValueInputRequest& r) {
      requests.push_back(r);
      if (answers_.empty()) return platform::Value();
      platform::Value a = answers_.front();
      answers_.erase(answers_.begin());
      return a;
    });
  }
  ~Inputs() { kerno::setValueInput(previous_); }
  Inputs(const Inputs&) = delete;
  Inputs& operator=(const Inputs&) = delete;
  // Queues further answers.
  void answer(std::vector<platform::Value> more) {
    for (auto& v : more) answers_.push_back(std::move(v));
  }
  std::vector<kerno::ValueInputRequest> requests;

 private:
  std::vector<platform::Value> answers_;
  kerno::ValueInput previous_;
};

}  // namespace apptest
