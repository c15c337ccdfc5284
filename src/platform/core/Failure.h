#pragma once
// Why something did not work, in the two forms it is needed in: a sentence the user can be shown
// ("The track could not be saved: the disk is full.") and the cause for the log, with the
// detail a developer needs (paths, error codes, the library's own message). A cancelled
// operation is a failure too, one the user asked for: it is usually shown as nothing at all.
#include <string>

namespace vz::platform {

struct Failure {
    std::string userMessage;
    std::string cause;
    bool cancelled = false;

    static Failure of(std::string userMessage, std::string cause) {
        return {std::move(userMessage), std::move(cause), false};
    }
    // A failure whose message already names everything the log needs (a file, a code).
    static Failure of(std::string message) {
        std::string cause = message;
        return {std::move(message), std::move(cause), false};
    }
    static Failure cancel(std::string cause = "cancelled") { return {"Cancelled", std::move(cause), true}; }
    // "user message (cause)", for a log line or a test's message.
    std::string describe() const { return cause.empty() ? userMessage : userMessage + " (" + cause + ")"; }
};

}  // namespace vz::platform
