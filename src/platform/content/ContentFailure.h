#pragma once
// Why a content operation failed, in the terms the user is told about.
namespace vz::platform {

struct HttpResponse;

enum class ContentFailure {
    None,
    Network,    // no usable answer: unreachable, timed out, cut off, too slow
    Server,     // the server answered, but not with the content: an error status, a foreign
                // redirect, or files that are damaged, malformed or too large
    NoSpace,    // the device has no room for the download
    Storage,    // the local cache cannot be written or read for another reason
    Cancelled,  // the user (or the app going away) stopped it
};

const char* toString(ContentFailure failure);
// What a failed transfer means: no answer is Network, any answer that is not the content Server.
ContentFailure failureOf(const HttpResponse& response);
// A failed local write by its errno: a full disk (or a file-size limit) is NoSpace.
ContentFailure storageFailure(int error);

}  // namespace vz::platform
