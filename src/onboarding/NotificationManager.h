#pragma once
// The local reminders: at every start the pending ones are cancelled and the three of the
// reminder table scheduled again (after 1 day, 3 days, and 7 days repeating weekly), so they count
// from the last start. On the desktop the pending list lives in the data folder and a reminder
// that falls due while the app runs is shown then. Main thread only.
#include <memory>
#include <string>

#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"
#include "platform/services/LocalNotifications.h"

namespace vz {

class NotificationManager : public platform::Component {
public:
    struct Content {
        std::string title;
        std::string body;
    };
    struct Reminder {
        const char* key;  // localisation key of its text
        int64_t delaySeconds;
        int64_t repeatEvery;  // 0: once
    };
    static constexpr int64_t kDay = 24 * 3600;
    static constexpr Reminder kReminders[] = {
        {"notif_01", 1 * kDay, 0},
        {"notif_02", 3 * kDay, 0},
        {"notif_03", 7 * kDay, 7 * kDay},
    };
    // How often due reminders are looked for while the app runs, in seconds.
    static constexpr double kPollSeconds = 30;

    // The text split into lines at every CR and LF: the first line is the title, the others
    // joined with nothing between them are the body.
    static Content CreateNotification(const std::string& body);
    // What a start does to the service: everything pending cancelled, the table scheduled anew.
    static void scheduleReminders(platform::LocalNotifications& service);
    // The pending list of the desktop build: "reminders.json" in the data folder.
    static std::string storeFile();

    void start() override;
    void update() override;
    platform::LocalNotifications* service() { return service_.get(); }

private:
    platform::Routine startRoutine_();

    std::unique_ptr<platform::LocalNotifications> service_;
    double nextPoll_ = 1e300;  // from the first scheduling on
};

}  // namespace vz
