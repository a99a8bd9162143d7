#pragma once
// The four parts of the Shenzhen-link registration, compiled apart so that
// their parsers build in parallel.

namespace zelvane {

void registerSgtFirstQuarter();   // struct ids 19001 to 19008
void registerSgtSecondQuarter();  // struct ids 19009 to 19015
void registerSgtThirdQuarter();   // struct ids 19016 to 19023
void registerSgtFourthQuarter();  // struct ids 19024 to 19031; the trade push needs 19022

}  // namespace zelvane
