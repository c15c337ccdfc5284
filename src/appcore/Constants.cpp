/*
 * Gives the content server URL its start value, a loopback address.
 */
#include "appcore/Constants.h"

namespace orlenti::Vesmira {

std::string Constants::REMOTE_URL_PREFIX = "http://127.0.0.1:8642/remote/";

}  // namespace orlenti::Vesmira
