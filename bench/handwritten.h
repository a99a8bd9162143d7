#pragma once
// The baseline: what a user writes without the library for the three
// benchmarked messages. Plain structs with the same members and defaults, and
// their codecs written out member by member with the same BSON library and
// the same conversion rules as the library's (a number of another BSON type
// is converted, a wrong type sets a number to zero and leaves a text alone).

#include <cfloat>
#include <climits>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zelvane/framework/bson.h"

namespace zvbench {

struct Account {
    std::string branchNo;
    std::string fundAccount;
    std::string accountType;
    std::string clientId;
};
typedef boost::shared_ptr<Account> AccountPtr;

// 4 fields.
struct LoginReq {
    std::string accountType;
    std::string branchNo;
    std::string userName;
    std::string password;
};

// 37 fields.
struct BusinessResp {
    bool success = false;
    std::string error;
    std::string positionStr;
    int bizDate = INT_MAX;
    int bizTime = INT_MAX;
    std::string secuid;
    std::string exchangeType;
    std::string stockAccount;
    std::string stkCode;
    std::string stkName;
    std::string entrustBS;
    std::string entrustBSName;
    std::string bizNo;
    double bizPrice = DBL_MAX;
    int bizAmount = INT_MAX;
    double bizBalance = DBL_MAX;
    std::string bizStatus;
    int entrustAmount = INT_MAX;
    std::string entrustNo;
    double entrustPrice = DBL_MAX;
    double postBalance = DBL_MAX;
    int postAmount = INT_MAX;
    double fee_jsxf = DBL_MAX;
    double fee_sxf = DBL_MAX;
    double fee_yhs = DBL_MAX;
    double fee_ghf = DBL_MAX;
    double fee_qsf = DBL_MAX;
    double fee_jygf = DBL_MAX;
    double fee_jsf = DBL_MAX;
    double fee_zgf = DBL_MAX;
    double fee_qtf = DBL_MAX;
    double feefront = DBL_MAX;
    double fundEffect = DBL_MAX;
    double fundbal = DBL_MAX;
    double settRate = DBL_MAX;
    std::string cancelFlag;
    std::string remark;
};

// 43 fields, the last an account record.
struct DeliveryResp {
    bool success = false;
    std::string error;
    std::string positionStr;
    int clearDate = INT_MAX;
    int bizDate = INT_MAX;
    int entrustDate = INT_MAX;
    int entrustTime = INT_MAX;
    int bizTime = INT_MAX;
    int bizFlag = INT_MAX;
    std::string bizName;
    std::string fundAccount;
    std::string moneyType;
    std::string exchangeType;
    std::string secuid;
    std::string custName;
    std::string orderId;
    std::string stkCode;
    std::string stkName;
    std::string entrustBS;
    std::string entrustBSName;
    std::string entrustNo;
    int entrustAmount = INT_MAX;
    double entrustPrice = DBL_MAX;
    std::string bizNo;
    int bizTimes = INT_MAX;
    int bizAmount = INT_MAX;
    double bizPrice = DBL_MAX;
    double bizBalance = DBL_MAX;
    std::string bizStatus;
    std::string stockAccount;
    double postBalance = DBL_MAX;
    int postAmount = INT_MAX;
    double fundEffect = DBL_MAX;
    double fee_yhs = DBL_MAX;
    double fee_jsxf = DBL_MAX;
    double fee_sxf = DBL_MAX;
    double fee_qsf = DBL_MAX;
    double fee_jygf = DBL_MAX;
    double feefront = DBL_MAX;
    double fee_jsf = DBL_MAX;
    double fee_zgf = DBL_MAX;
    double settRate = DBL_MAX;
    AccountPtr account;
};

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

// Member-wise equality: doubles within 1e-8, account records by identity.
bool equal(const LoginReq& a, const LoginReq& b);
bool equal(const BusinessResp& a, const BusinessResp& b);
bool equal(const DeliveryResp& a, const DeliveryResp& b);

// The delivery key: seven parts each followed by "____", then the account's
// branch number and fund account joined by ':'.
std::string deliveryKey(int bizDate, int bizTime, const std::string& fundAccount,
                        const std::string& stkCode, const std::string& entrustBSName,
                        const std::string& entrustNo, const std::string& bizNo,
                        const AccountPtr& account);

}  // namespace zvbench
