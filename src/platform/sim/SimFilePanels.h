#pragma once

#include "platform/FilePanels.h"

#include <deque>
#include <string>
#include <vector>

namespace tovaro {

// The simulated user's answers to open and save panels: each panel takes the next answer the
// test or scenario queued (none queued: the user cancels), and every panel shown is recorded.
// Main queue only.
class SimFilePanels final : public FilePanels {
public:
    std::optional<std::filesystem::path> chooseJSONFileToOpen() override
    {
        shown_.push_back("open");
        return next(openAnswers_);
    }
    std::optional<std::filesystem::path> chooseJSONFileToSave(const std::string& proposedName) override
    {
        shown_.push_back("save:" + proposedName);
        return next(saveAnswers_);
    }

    std::optional<std::filesystem::path> chooseFileToSave(
        const std::string& proposedName, const std::string& type) override
    {
        shown_.push_back("save:" + proposedName + ":" + type);
        return next(saveAnswers_);
    }
    std::optional<std::string> chooseApplication() override
    {
        shown_.push_back("application");
        if (applicationAnswers_.empty()) return std::nullopt;
        auto answer = std::move(applicationAnswers_.front());
        applicationAnswers_.pop_front();
        return answer;
    }

    // nullopt answers as a cancel.
    void answerNextOpen(std::optional<std::filesystem::path> answer) { openAnswers_.push_back(std::move(answer)); }
    void answerNextSave(std::optional<std::filesystem::path> answer) { saveAnswers_.push_back(std::move(answer)); }
    void answerNextApplication(std::optional<std::string> answer) { applicationAnswers_.push_back(std::move(answer)); }

    // "open", "save:<proposed name>" (JSON), "save:<proposed name>:<type>" or "application" per
    // panel shown, in order.
    const std::vector<std::string>& shown() const { return shown_; }

private:
    using Answers = std::deque<std::optional<std::filesystem::path>>;
    static std::optional<std::filesystem::path> next(Answers& answers)
    {
        if (answers.empty()) return std::nullopt;
        auto answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }

    Answers openAnswers_;
    Answers saveAnswers_;
    std::deque<std::optional<std::string>> applicationAnswers_;
    std::vector<std::string> shown_;
};

} // namespace tovaro
