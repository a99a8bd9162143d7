#pragma once
// The four parts of the Shanghai-link registration, compiled apart so that
// their parsers build in parallel.

namespace zelvane {

void registerHGTFirstQuarter();   // struct ids 11301 to 11314
void registerHGTSecondQuarter();  // struct ids 11315 to 11328
void registerHGTThirdQuarter();   // struct ids 11329 to 11343
void registerHGTFourthQuarter();  // struct ids 11344 to 11358; the trade push needs 11328

}  // namespace zelvane
