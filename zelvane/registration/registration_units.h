#pragma once
// The units each link registers from, compiled apart so that their parsers
// build in parallel; each entry runs its link's four in struct-id order.

namespace zelvane {

void registerHGTFirstQuarter();   // struct ids 11301 to 11314
void registerHGTSecondQuarter();  // struct ids 11315 to 11328
void registerHGTThirdQuarter();   // struct ids 11329 to 11343
void registerHGTFourthQuarter();  // struct ids 11344 to 11358; the trade push needs 11328

void registerSgtFirstQuarter();   // struct ids 19001 to 19008
void registerSgtSecondQuarter();  // struct ids 19009 to 19015
void registerSgtThirdQuarter();   // struct ids 19016 to 19023
void registerSgtFourthQuarter();  // struct ids 19024 to 19031; the trade push needs 19022

}  // namespace zelvane
