#pragma once
// A message as a user reads it: field by field, secrets masked.

#include <ostream>
#include <string>

#include "zelvane/framework/framework.h"

namespace zelvane {
namespace host {

// What the host prints instead of a secret.
extern const char kMask[];

// A field that holds a password: its name contains "password" or "pwd", in
// any case (password, oldPwd, bankPwd...).
bool isSecretField(const std::string& fieldName);

// A header line with the class name, struct id and field count, then one line
// per field in descriptor order: field id, name, type name and value. Texts
// are converted from GBK for the terminal, secrets are masked, an account
// record is printed with its own fields, indented below its field.
void printMessage(std::ostream& os, const IData& msg);

}  // namespace host
}  // namespace zelvane
