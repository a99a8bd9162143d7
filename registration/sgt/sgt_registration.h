#pragma once
// The two halves of the Shenzhen-link registration, compiled apart so that
// their parsers build in parallel.

namespace zelvane {

void registerSgtFirstHalf();   // struct ids 19001 to 19015
void registerSgtSecondHalf();  // struct ids 19016 to 19031

}  // namespace zelvane
