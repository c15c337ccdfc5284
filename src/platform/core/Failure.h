#pragma once
// Why something did not work, in the two forms it is needed in: a sentence the user can be shown
// ("The track could not be saved: the disk is full.") and the cause for the log, with the
// detail a developer needs (paths, error codes, the library's own message). A cancelled
// operation is a failure too, one the user asked for: it is usually shown as nothing at all.
// A lower layer that cannot word a failure for the user (the content cache does not know it is
// a sound pack) gives its kind, and the layer that tells the user words it by that kind.
#include <string>

namespace vz::platform {

struct Failure {
    enum class Kind {
        Other,
        Network,  // no usable answer: unreachable, timed out, cut off, too slow
        Server,   // an answer that is not what was asked for: an error status, damaged data
        NoSpace,  // the device has no room (or a file-size limit was reached)
        Storage,  // a local file cannot be written or read for another reason
    };

    std::string userMessage;
    std::string cause;
    bool cancelled = false;
    Kind kind = Kind::Other;

    static Failure of(std::string userMessage, std::string cause) {
        return {std::move(userMessage), std::move(cause), false, Kind::Other};
    }
    // A failure whose message already names everything the log needs (a file, a code).
    static Failure of(std::string message) {
        std::string cause = message;
        return {std::move(message), std::move(cause), false, Kind::Other};
    }
    static Failure of(Kind kind, std::string message) {
        Failure f = of(std::move(message));
        f.kind = kind;
        return f;
    }
    static Failure cancel(std::string cause = "cancelled") {
        return {"Cancelled", std::move(cause), true, Kind::Other};
    }
    // "user message (cause)", for a log line or a test's message.
    std::string describe() const {
        return cause.empty() || cause == userMessage ? userMessage : userMessage + " (" + cause + ")";
    }
};

}  // namespace vz::platform
