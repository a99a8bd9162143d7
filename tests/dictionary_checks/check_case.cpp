// Compiles the dictionary checks over the dictionary <ZV_CASE>.def beside this
// file. Only the checks: a malformed row must fail them, not the classes.

#define ZV_CASE_TEXT(name) #name
#define ZV_CASE_FILE(name) ZV_CASE_TEXT(name.def)
#define ZV_DICTIONARY ZV_CASE_FILE(ZV_CASE)
#include "zelvane/messages/pattern/internal/check_dictionary.inc"

int main() { return 0; }
