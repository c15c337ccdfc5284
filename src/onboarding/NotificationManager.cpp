/*
 * Schedules the reminder table at start and then polls for reminders that fall due. start launches
 * a routine that creates the service, waits a frame, schedules, and only then sets the first poll
 * time. Until that moment the poll time is too far off to be reached, so update cannot take due
 * reminders before the old ones have been cancelled.
 */
#include "onboarding/NotificationManager.h"

#include "appcore/Util.h"
#include "platform/core/Paths.h"
#include "platform/loop/Time.h"

namespace vz {

using platform::LocalNotifications;

NotificationManager::Content NotificationManager::CreateNotification(const std::string& body) {
    Content c;
    bool first = true;
    size_t at = 0;
    // The last line ends at the size, which moves at one past it and stops the loop; empty text
    // still gets one pass and leaves title and body empty.
    while (at <= body.size()) {
        size_t end = body.find_first_of("\r\n", at);
        if (end == std::string::npos) end = body.size();
        // CR LF gives an empty line between its two characters, which adds nothing to the body:
        // "Hi\r\nA\nB" becomes title "Hi" and body "AB".
        const std::string line = body.substr(at, end - at);
        if (first) {
            c.title = line;
            first = false;
        } else {
            c.body += line;
        }
        at = end + 1;
    }
    return c;
}

void NotificationManager::scheduleReminders(LocalNotifications& service) {
    service.cancelAll();
    for (const Reminder& r : kReminders) {
        const Content c = CreateNotification(Util::localizeOrSrc(r.key));
        service.schedule(c.title, c.body, r.delaySeconds, r.repeatEvery);
    }
}

std::string NotificationManager::storeFile() {
    return platform::Paths::join(platform::Paths::dataDir(), "reminders.json");
}

void NotificationManager::start() { startRoutine(startRoutine_()); }

platform::Routine NotificationManager::startRoutine_() {
    service_ = std::make_unique<LocalNotifications>(storeFile());
    service_->initialise();
    co_await platform::NextFrame{};
    scheduleReminders(*service_);
    nextPoll_ = platform::Time::unscaledTime() + kPollSeconds;
}

void NotificationManager::update() {
    if (!service_ || platform::Time::unscaledTime() < nextPoll_) return;
    nextPoll_ = platform::Time::unscaledTime() + kPollSeconds;
    for (const auto& n : service_->takeDue()) LocalNotifications::show(n);
}

}  // namespace vz
