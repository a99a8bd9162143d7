#include "zelvane/messages/pattern/message_keys.h"

namespace zelvane {

const std::string KEY_SEPARATOR("____");

}  // namespace zelvane
