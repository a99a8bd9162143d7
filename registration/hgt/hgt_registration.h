#pragma once
// The two halves of the Shanghai-link registration, compiled apart so that
// their parsers build in parallel.

namespace zelvane {

void registerHGTFirstHalf();   // struct ids 11301 to 11328
void registerHGTSecondHalf();  // struct ids 11329 to 11358; the trade push needs 11328

}  // namespace zelvane
