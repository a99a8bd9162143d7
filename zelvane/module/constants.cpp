#include "zelvane/messages/pattern/internal/message_keys.h"

namespace zelvane {

const std::string KEY_SEPARATOR("____");

}  // namespace zelvane
