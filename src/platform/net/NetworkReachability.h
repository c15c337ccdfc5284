#pragma once
// Whether this device has a network at all (an interface that is up, not loopback, with an
// address). Says nothing about a particular server: use HttpClient::checkReachable for that.
namespace vz::platform {

class NetworkReachability {
public:
    static bool isNetworkAvailable();
};

}  // namespace vz::platform
