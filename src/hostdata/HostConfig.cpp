// The board's configuration and colour scheme. (First cut; the start-up work replaces it.)
#include "hostdata/HostConfig.h"

namespace quor {

std::string DataDir(const HostConfigRecord&) {
  return {};
}

std::string MsgDir(const HostConfigRecord&) {
  return {};
}

}  // namespace quor
