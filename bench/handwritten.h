#pragma once
// The baseline: what a user writes without the library for the three
// benchmarked messages. Plain structs with the same members and defaults, and
// their codecs written out member by member with the same BSON library and
// the same conversion rules as the library's (a number of another BSON type
// is converted, a wrong type sets a number to zero and leaves a text alone).

#include <string>

#include "bench/members.h"
#include "zelvane/framework/bson.h"

namespace zvbench {

// The builder API: BSONObjBuilder::append per member, a switch on the
// expected names to read.

// Named form: every member under its name, in member order.
void encodeNamed(const LoginReq& m, bson::BSONObjBuilder& b);
void encodeNamed(const BusinessResp& m, bson::BSONObjBuilder& b);
void encodeNamed(const DeliveryResp& m, bson::BSONObjBuilder& b);

// Compact form: the members that differ from their defaults, under their
// zero-based position.
void encodeCompact(const LoginReq& m, bson::BSONObjBuilder& b);
void encodeCompact(const BusinessResp& m, bson::BSONObjBuilder& b);
void encodeCompact(const DeliveryResp& m, bson::BSONObjBuilder& b);

// Readers of each form; keys they do not know are skipped.
void decodeNamed(const bson::BSONObj& doc, LoginReq& m);
void decodeNamed(const bson::BSONObj& doc, BusinessResp& m);
void decodeNamed(const bson::BSONObj& doc, DeliveryResp& m);
void decodeCompact(const bson::BSONObj& doc, LoginReq& m);
void decodeCompact(const bson::BSONObj& doc, BusinessResp& m);
void decodeCompact(const bson::BSONObj& doc, DeliveryResp& m);

// Member-wise equality: doubles within 1e-8, account records by identity,
// texts inline.
bool equal(const LoginReq& a, const LoginReq& b);
bool equal(const BusinessResp& a, const BusinessResp& b);
bool equal(const DeliveryResp& a, const DeliveryResp& b);

// The delivery key: seven parts each followed by "____", then the account's
// branch number and fund account joined by ':'.
std::string deliveryKey(int bizDate, int bizTime, const std::string& fundAccount,
                        const std::string& stkCode, const std::string& entrustBSName,
                        const std::string& entrustNo, const std::string& bizNo,
                        const AccountPtr& account);

// Direct writes (direct.cpp): the exact size first, then each element's type
// byte, key and value written straight into the builder's buffer, keys being
// literals of known length.
void encodeDirectNamed(const LoginReq& m, bson::BSONObjBuilder& b);
void encodeDirectNamed(const BusinessResp& m, bson::BSONObjBuilder& b);
void encodeDirectNamed(const DeliveryResp& m, bson::BSONObjBuilder& b);
void encodeDirectCompact(const LoginReq& m, bson::BSONObjBuilder& b);
void encodeDirectCompact(const BusinessResp& m, bson::BSONObjBuilder& b);
void encodeDirectCompact(const DeliveryResp& m, bson::BSONObjBuilder& b);

// Expected-next readers: each key is first compared with the key of the
// member after the last one read, and looked up only when that fails.
void decodeExpectedNamed(const bson::BSONObj& doc, LoginReq& m);
void decodeExpectedNamed(const bson::BSONObj& doc, BusinessResp& m);
void decodeExpectedNamed(const bson::BSONObj& doc, DeliveryResp& m);
void decodeExpectedCompact(const bson::BSONObj& doc, LoginReq& m);
void decodeExpectedCompact(const bson::BSONObj& doc, BusinessResp& m);
void decodeExpectedCompact(const bson::BSONObj& doc, DeliveryResp& m);

}  // namespace zvbench
