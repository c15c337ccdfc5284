#pragma once
// The stored content-update mark that the update checks of Util read and set. The database
// owner provides it and publishes itself in `I`; Util waits until it is ready. Main thread only.
#include <string>

namespace vz {

class ContentUpdateStore {
public:
    // The store while it exists; null before and after. Test it before use.
    static ContentUpdateStore* I;

    virtual ~ContentUpdateStore() = default;

    // Whether the database is open and its schema in place.
    virtual bool contentUpdateReady() const = 0;
    // Whether the content update of the running app version is marked as published.
    virtual bool isContentExist() = 0;
    // Marks the content update of the running app version as published (once).
    virtual void setContentExist() = 0;
    // The running app's version name.
    virtual std::string appVersionName() const = 0;
};

}  // namespace vz
