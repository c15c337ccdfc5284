#pragma once
// The local notification service of the desktop build: the pending reminders are kept in a JSON
// file in the data folder (so that they outlive the run), and those that fall due while the app
// runs are shown as desktop notifications. The phone ports schedule them with the OS instead
// (docs/porting.md). Times are seconds since the Unix epoch (UTC): nothing locale-dependent is
// stored. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vz::platform {

class LocalNotifications {
public:
    struct Notification {
        std::string title;
        std::string body;
        int64_t dueAt = 0;        // epoch seconds
        int64_t repeatEvery = 0;  // seconds, 0: once
    };
    using Clock = std::function<int64_t()>;

    // `file`: where the pending list lives; `clock`: now in epoch seconds (the system's when empty).
    explicit LocalNotifications(std::string file, Clock clock = {});

    // Reads the pending list. An unreadable file or entry is dropped with a log line (the next
    // start schedules afresh); false when the file exists but cannot be read at all.
    bool initialise();
    // Removes every pending notification of the app.
    void cancelAll();
    // Due `delaySeconds` from now; `repeatEvery` > 0 repeats it at that period.
    void schedule(const std::string& title, const std::string& body, int64_t delaySeconds,
                  int64_t repeatEvery = 0);
    const std::vector<Notification>& pending() const { return pending_; }
    // The notifications due by now, in order; one-shots leave the list, repeating ones move to
    // their next time after now.
    std::vector<Notification> takeDue();
    // Shows one on the desktop (notify-send when it is installed, started without a shell;
    // always a log line). False when no notifier ran.
    static bool show(const Notification& n);

    int64_t now() const;
    const std::string& file() const { return file_; }

private:
    void save() const;

    std::string file_;
    Clock clock_;
    std::vector<Notification> pending_;
};

}  // namespace vz::platform
