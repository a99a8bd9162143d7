#include "bench/handwritten.h"

#include <cmath>
#include <cstring>

#include <boost/make_shared.hpp>

#include "bench/driver_read.h"

namespace zvbench {

namespace {

using driver::read;

inline bool is(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

// The library's comparison of each kind of member.
inline bool same(bool a, bool b) { return a == b; }
inline bool same(int a, int b) { return a == b; }
inline bool same(double a, double b) { return a == b || std::fabs(a - b) < 1e-8; }
// The lengths first, the bytes only when they agree; inline, where a call per
// text would cost as much as the comparison.
__attribute__((always_inline)) inline bool same(const std::string& a, const std::string& b) {
    const std::size_t size = a.size();
    return size == b.size() && (size == 0 || std::memcmp(a.data(), b.data(), size) == 0);
}
// A record by identity.
inline bool same(const AccountPtr& a, const AccountPtr& b) { return a == b; }

// ---- the account record

void encodeNamed(const Account& a, bson::BSONObjBuilder& b) {
    b.append("branchNo", a.branchNo);
    b.append("fundAccount", a.fundAccount);
    b.append("accountType", a.accountType);
    b.append("clientId", a.clientId);
}

void encodeCompact(const Account& a, bson::BSONObjBuilder& b) {
    if (!a.branchNo.empty()) b.append("0", a.branchNo);
    if (!a.fundAccount.empty()) b.append("1", a.fundAccount);
    if (!a.accountType.empty()) b.append("2", a.accountType);
    if (!a.clientId.empty()) b.append("3", a.clientId);
}

void decodeNamed(const bson::BSONObj& doc, Account& a) {
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        const char* k = e.fieldName();
        switch (k[0]) {
            case 'b':
                if (is(k, "branchNo")) read(e, a.branchNo);
                break;
            case 'f':
                if (is(k, "fundAccount")) read(e, a.fundAccount);
                break;
            case 'a':
                if (is(k, "accountType")) read(e, a.accountType);
                break;
            case 'c':
                if (is(k, "clientId")) read(e, a.clientId);
                break;
            default: break;
        }
    }
}

void decodeCompact(const bson::BSONObj& doc, Account& a) {
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        switch (compactPosition(e.fieldName())) {
            case 0: read(e, a.branchNo); break;
            case 1: read(e, a.fundAccount); break;
            case 2: read(e, a.accountType); break;
            case 3: read(e, a.clientId); break;
            default: break;
        }
    }
}

// A new record replaces the member once it is filled.
template <bool Compact>
void readAccount(const bson::BSONElement& e, AccountPtr& v) {
    if (e.type() != mongo::Object) return;
    AccountPtr a = boost::make_shared<Account>();
    if (Compact) {
        decodeCompact(e.embeddedObject(), *a);
    } else {
        decodeNamed(e.embeddedObject(), *a);
    }
    v.swap(a);
}

}  // namespace

// ---- HGTLoginReq

void encodeNamed(const LoginReq& m, bson::BSONObjBuilder& b) {
    b.append("accountType", m.accountType);
    b.append("branchNo", m.branchNo);
    b.append("userName", m.userName);
    b.append("password", m.password);
}

void encodeCompact(const LoginReq& m, bson::BSONObjBuilder& b) {
    if (!m.accountType.empty()) b.append("0", m.accountType);
    if (!m.branchNo.empty()) b.append("1", m.branchNo);
    if (!m.userName.empty()) b.append("2", m.userName);
    if (!m.password.empty()) b.append("3", m.password);
}

void decodeNamed(const bson::BSONObj& doc, LoginReq& m) {
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        const char* k = e.fieldName();
        switch (k[0]) {
            case 'a':
                if (is(k, "accountType")) read(e, m.accountType);
                break;
            case 'b':
                if (is(k, "branchNo")) read(e, m.branchNo);
                break;
            case 'u':
                if (is(k, "userName")) read(e, m.userName);
                break;
            case 'p':
                if (is(k, "password")) read(e, m.password);
                break;
            default: break;
        }
    }
}

void decodeCompact(const bson::BSONObj& doc, LoginReq& m) {
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        switch (compactPosition(e.fieldName())) {
            case 0: read(e, m.accountType); break;
            case 1: read(e, m.branchNo); break;
            case 2: read(e, m.userName); break;
            case 3: read(e, m.password); break;
            default: break;
        }
    }
}

// ---- HGTQueryBusinessResp

void encodeNamed(const BusinessResp& m, bson::BSONObjBuilder& b) {
    b.appendBool("success", m.success);
    b.append("error", m.error);
    b.append("positionStr", m.positionStr);
    b.append("bizDate", m.bizDate);
    b.append("bizTime", m.bizTime);
    b.append("secuid", m.secuid);
    b.append("exchangeType", m.exchangeType);
    b.append("stockAccount", m.stockAccount);
    b.append("stkCode", m.stkCode);
    b.append("stkName", m.stkName);
    b.append("entrustBS", m.entrustBS);
    b.append("entrustBSName", m.entrustBSName);
    b.append("bizNo", m.bizNo);
    b.append("bizPrice", m.bizPrice);
    b.append("bizAmount", m.bizAmount);
    b.append("bizBalance", m.bizBalance);
    b.append("bizStatus", m.bizStatus);
    b.append("entrustAmount", m.entrustAmount);
    b.append("entrustNo", m.entrustNo);
    b.append("entrustPrice", m.entrustPrice);
    b.append("postBalance", m.postBalance);
    b.append("postAmount", m.postAmount);
    b.append("fee_jsxf", m.fee_jsxf);
    b.append("fee_sxf", m.fee_sxf);
    b.append("fee_yhs", m.fee_yhs);
    b.append("fee_ghf", m.fee_ghf);
    b.append("fee_qsf", m.fee_qsf);
    b.append("fee_jygf", m.fee_jygf);
    b.append("fee_jsf", m.fee_jsf);
    b.append("fee_zgf", m.fee_zgf);
    b.append("fee_qtf", m.fee_qtf);
    b.append("feefront", m.feefront);
    b.append("fundEffect", m.fundEffect);
    b.append("fundbal", m.fundbal);
    b.append("settRate", m.settRate);
    b.append("cancelFlag", m.cancelFlag);
    b.append("remark", m.remark);
}

void encodeCompact(const BusinessResp& m, bson::BSONObjBuilder& b) {
    if (m.success) b.appendBool("0", m.success);
    if (!m.error.empty()) b.append("1", m.error);
    if (!m.positionStr.empty()) b.append("2", m.positionStr);
    if (m.bizDate != INT_MAX) b.append("3", m.bizDate);
    if (m.bizTime != INT_MAX) b.append("4", m.bizTime);
    if (!m.secuid.empty()) b.append("5", m.secuid);
    if (!m.exchangeType.empty()) b.append("6", m.exchangeType);
    if (!m.stockAccount.empty()) b.append("7", m.stockAccount);
    if (!m.stkCode.empty()) b.append("8", m.stkCode);
    if (!m.stkName.empty()) b.append("9", m.stkName);
    if (!m.entrustBS.empty()) b.append("10", m.entrustBS);
    if (!m.entrustBSName.empty()) b.append("11", m.entrustBSName);
    if (!m.bizNo.empty()) b.append("12", m.bizNo);
    if (m.bizPrice != DBL_MAX) b.append("13", m.bizPrice);
    if (m.bizAmount != INT_MAX) b.append("14", m.bizAmount);
    if (m.bizBalance != DBL_MAX) b.append("15", m.bizBalance);
    if (!m.bizStatus.empty()) b.append("16", m.bizStatus);
    if (m.entrustAmount != INT_MAX) b.append("17", m.entrustAmount);
    if (!m.entrustNo.empty()) b.append("18", m.entrustNo);
    if (m.entrustPrice != DBL_MAX) b.append("19", m.entrustPrice);
    if (m.postBalance != DBL_MAX) b.append("20", m.postBalance);
    if (m.postAmount != INT_MAX) b.append("21", m.postAmount);
    if (m.fee_jsxf != DBL_MAX) b.append("22", m.fee_jsxf);
    if (m.fee_sxf != DBL_MAX) b.append("23", m.fee_sxf);
    if (m.fee_yhs != DBL_MAX) b.append("24", m.fee_yhs);
    if (m.fee_ghf != DBL_MAX) b.append("25", m.fee_ghf);
    if (m.fee_qsf != DBL_MAX) b.append("26", m.fee_qsf);
    if (m.fee_jygf != DBL_MAX) b.append("27", m.fee_jygf);
    if (m.fee_jsf != DBL_MAX) b.append("28", m.fee_jsf);
    if (m.fee_zgf != DBL_MAX) b.append("29", m.fee_zgf);
    if (m.fee_qtf != DBL_MAX) b.append("30", m.fee_qtf);
    if (m.feefront != DBL_MAX) b.append("31", m.feefront);
    if (m.fundEffect != DBL_MAX) b.append("32", m.fundEffect);
    if (m.fundbal != DBL_MAX) b.append("33", m.fundbal);
    if (m.settRate != DBL_MAX) b.append("34", m.settRate);
    if (!m.cancelFlag.empty()) b.append("35", m.cancelFlag);
    if (!m.remark.empty()) b.append("36", m.remark);
}

void decodeNamed(const bson::BSONObj& doc, BusinessResp& m) {
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        const char* k = e.fieldName();
        switch (k[0]) {
            case 'b':
                if (is(k, "bizDate"))
                    read(e, m.bizDate);
                else if (is(k, "bizTime"))
                    read(e, m.bizTime);
                else if (is(k, "bizNo"))
                    read(e, m.bizNo);
                else if (is(k, "bizPrice"))
                    read(e, m.bizPrice);
                else if (is(k, "bizAmount"))
                    read(e, m.bizAmount);
                else if (is(k, "bizBalance"))
                    read(e, m.bizBalance);
                else if (is(k, "bizStatus"))
                    read(e, m.bizStatus);
                break;
            case 'c':
                if (is(k, "cancelFlag")) read(e, m.cancelFlag);
                break;
            case 'e':
                if (is(k, "error"))
                    read(e, m.error);
                else if (is(k, "exchangeType"))
                    read(e, m.exchangeType);
                else if (is(k, "entrustBS"))
                    read(e, m.entrustBS);
                else if (is(k, "entrustBSName"))
                    read(e, m.entrustBSName);
                else if (is(k, "entrustAmount"))
                    read(e, m.entrustAmount);
                else if (is(k, "entrustNo"))
                    read(e, m.entrustNo);
                else if (is(k, "entrustPrice"))
                    read(e, m.entrustPrice);
                break;
            case 'f':
                if (is(k, "fee_jsxf"))
                    read(e, m.fee_jsxf);
                else if (is(k, "fee_sxf"))
                    read(e, m.fee_sxf);
                else if (is(k, "fee_yhs"))
                    read(e, m.fee_yhs);
                else if (is(k, "fee_ghf"))
                    read(e, m.fee_ghf);
                else if (is(k, "fee_qsf"))
                    read(e, m.fee_qsf);
                else if (is(k, "fee_jygf"))
                    read(e, m.fee_jygf);
                else if (is(k, "fee_jsf"))
                    read(e, m.fee_jsf);
                else if (is(k, "fee_zgf"))
                    read(e, m.fee_zgf);
                else if (is(k, "fee_qtf"))
                    read(e, m.fee_qtf);
                else if (is(k, "feefront"))
                    read(e, m.feefront);
                else if (is(k, "fundEffect"))
                    read(e, m.fundEffect);
                else if (is(k, "fundbal"))
                    read(e, m.fundbal);
                break;
            case 'p':
                if (is(k, "positionStr"))
                    read(e, m.positionStr);
                else if (is(k, "postBalance"))
                    read(e, m.postBalance);
                else if (is(k, "postAmount"))
                    read(e, m.postAmount);
                break;
            case 'r':
                if (is(k, "remark")) read(e, m.remark);
                break;
            case 's':
                if (is(k, "success"))
                    read(e, m.success);
                else if (is(k, "secuid"))
                    read(e, m.secuid);
                else if (is(k, "stockAccount"))
                    read(e, m.stockAccount);
                else if (is(k, "stkCode"))
                    read(e, m.stkCode);
                else if (is(k, "stkName"))
                    read(e, m.stkName);
                else if (is(k, "settRate"))
                    read(e, m.settRate);
                break;
            default: break;
        }
    }
}

void decodeCompact(const bson::BSONObj& doc, BusinessResp& m) {
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        switch (compactPosition(e.fieldName())) {
            case 0: read(e, m.success); break;
            case 1: read(e, m.error); break;
            case 2: read(e, m.positionStr); break;
            case 3: read(e, m.bizDate); break;
            case 4: read(e, m.bizTime); break;
            case 5: read(e, m.secuid); break;
            case 6: read(e, m.exchangeType); break;
            case 7: read(e, m.stockAccount); break;
            case 8: read(e, m.stkCode); break;
            case 9: read(e, m.stkName); break;
            case 10: read(e, m.entrustBS); break;
            case 11: read(e, m.entrustBSName); break;
            case 12: read(e, m.bizNo); break;
            case 13: read(e, m.bizPrice); break;
            case 14: read(e, m.bizAmount); break;
            case 15: read(e, m.bizBalance); break;
            case 16: read(e, m.bizStatus); break;
            case 17: read(e, m.entrustAmount); break;
            case 18: read(e, m.entrustNo); break;
            case 19: read(e, m.entrustPrice); break;
            case 20: read(e, m.postBalance); break;
            case 21: read(e, m.postAmount); break;
            case 22: read(e, m.fee_jsxf); break;
            case 23: read(e, m.fee_sxf); break;
            case 24: read(e, m.fee_yhs); break;
            case 25: read(e, m.fee_ghf); break;
            case 26: read(e, m.fee_qsf); break;
            case 27: read(e, m.fee_jygf); break;
            case 28: read(e, m.fee_jsf); break;
            case 29: read(e, m.fee_zgf); break;
            case 30: read(e, m.fee_qtf); break;
            case 31: read(e, m.feefront); break;
            case 32: read(e, m.fundEffect); break;
            case 33: read(e, m.fundbal); break;
            case 34: read(e, m.settRate); break;
            case 35: read(e, m.cancelFlag); break;
            case 36: read(e, m.remark); break;
            default: break;
        }
    }
}

// ---- HGTQueryDeliveryResp

void encodeNamed(const DeliveryResp& m, bson::BSONObjBuilder& b) {
    b.appendBool("success", m.success);
    b.append("error", m.error);
    b.append("positionStr", m.positionStr);
    b.append("clearDate", m.clearDate);
    b.append("bizDate", m.bizDate);
    b.append("entrustDate", m.entrustDate);
    b.append("entrustTime", m.entrustTime);
    b.append("bizTime", m.bizTime);
    b.append("bizFlag", m.bizFlag);
    b.append("bizName", m.bizName);
    b.append("fundAccount", m.fundAccount);
    b.append("moneyType", m.moneyType);
    b.append("exchangeType", m.exchangeType);
    b.append("secuid", m.secuid);
    b.append("custName", m.custName);
    b.append("orderId", m.orderId);
    b.append("stkCode", m.stkCode);
    b.append("stkName", m.stkName);
    b.append("entrustBS", m.entrustBS);
    b.append("entrustBSName", m.entrustBSName);
    b.append("entrustNo", m.entrustNo);
    b.append("entrustAmount", m.entrustAmount);
    b.append("entrustPrice", m.entrustPrice);
    b.append("bizNo", m.bizNo);
    b.append("bizTimes", m.bizTimes);
    b.append("bizAmount", m.bizAmount);
    b.append("bizPrice", m.bizPrice);
    b.append("bizBalance", m.bizBalance);
    b.append("bizStatus", m.bizStatus);
    b.append("stockAccount", m.stockAccount);
    b.append("postBalance", m.postBalance);
    b.append("postAmount", m.postAmount);
    b.append("fundEffect", m.fundEffect);
    b.append("fee_yhs", m.fee_yhs);
    b.append("fee_jsxf", m.fee_jsxf);
    b.append("fee_sxf", m.fee_sxf);
    b.append("fee_qsf", m.fee_qsf);
    b.append("fee_jygf", m.fee_jygf);
    b.append("feefront", m.feefront);
    b.append("fee_jsf", m.fee_jsf);
    b.append("fee_zgf", m.fee_zgf);
    b.append("settRate", m.settRate);
    bson::BSONObjBuilder account(b.subobjStart("m_accountInfo"));
    if (m.m_accountInfo) encodeNamed(*m.m_accountInfo, account);
    account.done();
}

void encodeCompact(const DeliveryResp& m, bson::BSONObjBuilder& b) {
    if (m.success) b.appendBool("0", m.success);
    if (!m.error.empty()) b.append("1", m.error);
    if (!m.positionStr.empty()) b.append("2", m.positionStr);
    if (m.clearDate != INT_MAX) b.append("3", m.clearDate);
    if (m.bizDate != INT_MAX) b.append("4", m.bizDate);
    if (m.entrustDate != INT_MAX) b.append("5", m.entrustDate);
    if (m.entrustTime != INT_MAX) b.append("6", m.entrustTime);
    if (m.bizTime != INT_MAX) b.append("7", m.bizTime);
    if (m.bizFlag != INT_MAX) b.append("8", m.bizFlag);
    if (!m.bizName.empty()) b.append("9", m.bizName);
    if (!m.fundAccount.empty()) b.append("10", m.fundAccount);
    if (!m.moneyType.empty()) b.append("11", m.moneyType);
    if (!m.exchangeType.empty()) b.append("12", m.exchangeType);
    if (!m.secuid.empty()) b.append("13", m.secuid);
    if (!m.custName.empty()) b.append("14", m.custName);
    if (!m.orderId.empty()) b.append("15", m.orderId);
    if (!m.stkCode.empty()) b.append("16", m.stkCode);
    if (!m.stkName.empty()) b.append("17", m.stkName);
    if (!m.entrustBS.empty()) b.append("18", m.entrustBS);
    if (!m.entrustBSName.empty()) b.append("19", m.entrustBSName);
    if (!m.entrustNo.empty()) b.append("20", m.entrustNo);
    if (m.entrustAmount != INT_MAX) b.append("21", m.entrustAmount);
    if (m.entrustPrice != DBL_MAX) b.append("22", m.entrustPrice);
    if (!m.bizNo.empty()) b.append("23", m.bizNo);
    if (m.bizTimes != INT_MAX) b.append("24", m.bizTimes);
    if (m.bizAmount != INT_MAX) b.append("25", m.bizAmount);
    if (m.bizPrice != DBL_MAX) b.append("26", m.bizPrice);
    if (m.bizBalance != DBL_MAX) b.append("27", m.bizBalance);
    if (!m.bizStatus.empty()) b.append("28", m.bizStatus);
    if (!m.stockAccount.empty()) b.append("29", m.stockAccount);
    if (m.postBalance != DBL_MAX) b.append("30", m.postBalance);
    if (m.postAmount != INT_MAX) b.append("31", m.postAmount);
    if (m.fundEffect != DBL_MAX) b.append("32", m.fundEffect);
    if (m.fee_yhs != DBL_MAX) b.append("33", m.fee_yhs);
    if (m.fee_jsxf != DBL_MAX) b.append("34", m.fee_jsxf);
    if (m.fee_sxf != DBL_MAX) b.append("35", m.fee_sxf);
    if (m.fee_qsf != DBL_MAX) b.append("36", m.fee_qsf);
    if (m.fee_jygf != DBL_MAX) b.append("37", m.fee_jygf);
    if (m.feefront != DBL_MAX) b.append("38", m.feefront);
    if (m.fee_jsf != DBL_MAX) b.append("39", m.fee_jsf);
    if (m.fee_zgf != DBL_MAX) b.append("40", m.fee_zgf);
    if (m.settRate != DBL_MAX) b.append("41", m.settRate);
    if (m.m_accountInfo) {
        bson::BSONObjBuilder account(b.subobjStart("42"));
        encodeCompact(*m.m_accountInfo, account);
        account.done();
    }
}

void decodeNamed(const bson::BSONObj& doc, DeliveryResp& m) {
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        const char* k = e.fieldName();
        switch (k[0]) {
            case 'b':
                if (is(k, "bizDate"))
                    read(e, m.bizDate);
                else if (is(k, "bizTime"))
                    read(e, m.bizTime);
                else if (is(k, "bizFlag"))
                    read(e, m.bizFlag);
                else if (is(k, "bizName"))
                    read(e, m.bizName);
                else if (is(k, "bizNo"))
                    read(e, m.bizNo);
                else if (is(k, "bizTimes"))
                    read(e, m.bizTimes);
                else if (is(k, "bizAmount"))
                    read(e, m.bizAmount);
                else if (is(k, "bizPrice"))
                    read(e, m.bizPrice);
                else if (is(k, "bizBalance"))
                    read(e, m.bizBalance);
                else if (is(k, "bizStatus"))
                    read(e, m.bizStatus);
                break;
            case 'c':
                if (is(k, "clearDate"))
                    read(e, m.clearDate);
                else if (is(k, "custName"))
                    read(e, m.custName);
                break;
            case 'e':
                if (is(k, "error"))
                    read(e, m.error);
                else if (is(k, "entrustDate"))
                    read(e, m.entrustDate);
                else if (is(k, "entrustTime"))
                    read(e, m.entrustTime);
                else if (is(k, "exchangeType"))
                    read(e, m.exchangeType);
                else if (is(k, "entrustBS"))
                    read(e, m.entrustBS);
                else if (is(k, "entrustBSName"))
                    read(e, m.entrustBSName);
                else if (is(k, "entrustNo"))
                    read(e, m.entrustNo);
                else if (is(k, "entrustAmount"))
                    read(e, m.entrustAmount);
                else if (is(k, "entrustPrice"))
                    read(e, m.entrustPrice);
                break;
            case 'f':
                if (is(k, "fundAccount"))
                    read(e, m.fundAccount);
                else if (is(k, "fundEffect"))
                    read(e, m.fundEffect);
                else if (is(k, "fee_yhs"))
                    read(e, m.fee_yhs);
                else if (is(k, "fee_jsxf"))
                    read(e, m.fee_jsxf);
                else if (is(k, "fee_sxf"))
                    read(e, m.fee_sxf);
                else if (is(k, "fee_qsf"))
                    read(e, m.fee_qsf);
                else if (is(k, "fee_jygf"))
                    read(e, m.fee_jygf);
                else if (is(k, "feefront"))
                    read(e, m.feefront);
                else if (is(k, "fee_jsf"))
                    read(e, m.fee_jsf);
                else if (is(k, "fee_zgf"))
                    read(e, m.fee_zgf);
                break;
            case 'm':
                if (is(k, "moneyType"))
                    read(e, m.moneyType);
                else if (is(k, "m_accountInfo"))
                    readAccount<false>(e, m.m_accountInfo);
                break;
            case 'o':
                if (is(k, "orderId")) read(e, m.orderId);
                break;
            case 'p':
                if (is(k, "positionStr"))
                    read(e, m.positionStr);
                else if (is(k, "postBalance"))
                    read(e, m.postBalance);
                else if (is(k, "postAmount"))
                    read(e, m.postAmount);
                break;
            case 's':
                if (is(k, "success"))
                    read(e, m.success);
                else if (is(k, "secuid"))
                    read(e, m.secuid);
                else if (is(k, "stkCode"))
                    read(e, m.stkCode);
                else if (is(k, "stkName"))
                    read(e, m.stkName);
                else if (is(k, "stockAccount"))
                    read(e, m.stockAccount);
                else if (is(k, "settRate"))
                    read(e, m.settRate);
                break;
            default: break;
        }
    }
}

void decodeCompact(const bson::BSONObj& doc, DeliveryResp& m) {
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        switch (compactPosition(e.fieldName())) {
            case 0: read(e, m.success); break;
            case 1: read(e, m.error); break;
            case 2: read(e, m.positionStr); break;
            case 3: read(e, m.clearDate); break;
            case 4: read(e, m.bizDate); break;
            case 5: read(e, m.entrustDate); break;
            case 6: read(e, m.entrustTime); break;
            case 7: read(e, m.bizTime); break;
            case 8: read(e, m.bizFlag); break;
            case 9: read(e, m.bizName); break;
            case 10: read(e, m.fundAccount); break;
            case 11: read(e, m.moneyType); break;
            case 12: read(e, m.exchangeType); break;
            case 13: read(e, m.secuid); break;
            case 14: read(e, m.custName); break;
            case 15: read(e, m.orderId); break;
            case 16: read(e, m.stkCode); break;
            case 17: read(e, m.stkName); break;
            case 18: read(e, m.entrustBS); break;
            case 19: read(e, m.entrustBSName); break;
            case 20: read(e, m.entrustNo); break;
            case 21: read(e, m.entrustAmount); break;
            case 22: read(e, m.entrustPrice); break;
            case 23: read(e, m.bizNo); break;
            case 24: read(e, m.bizTimes); break;
            case 25: read(e, m.bizAmount); break;
            case 26: read(e, m.bizPrice); break;
            case 27: read(e, m.bizBalance); break;
            case 28: read(e, m.bizStatus); break;
            case 29: read(e, m.stockAccount); break;
            case 30: read(e, m.postBalance); break;
            case 31: read(e, m.postAmount); break;
            case 32: read(e, m.fundEffect); break;
            case 33: read(e, m.fee_yhs); break;
            case 34: read(e, m.fee_jsxf); break;
            case 35: read(e, m.fee_sxf); break;
            case 36: read(e, m.fee_qsf); break;
            case 37: read(e, m.fee_jygf); break;
            case 38: read(e, m.feefront); break;
            case 39: read(e, m.fee_jsf); break;
            case 40: read(e, m.fee_zgf); break;
            case 41: read(e, m.settRate); break;
            case 42: readAccount<true>(e, m.m_accountInfo); break;
            default: break;
        }
    }
}

// ---- equality, member by member in the order of the lists

#define ZVB_SAME(pos, kind, name) &&same(a.name, b.name)

bool equal(const LoginReq& a, const LoginReq& b) { return true ZVB_LOGIN_MEMBERS(ZVB_SAME); }
bool equal(const BusinessResp& a, const BusinessResp& b) {
    return true ZVB_BUSINESS_MEMBERS(ZVB_SAME);
}
bool equal(const DeliveryResp& a, const DeliveryResp& b) {
    return true ZVB_DELIVERY_MEMBERS(ZVB_SAME);
}

#undef ZVB_SAME

std::string deliveryKey(int bizDate, int bizTime, const std::string& fundAccount,
                        const std::string& stkCode, const std::string& entrustBSName,
                        const std::string& entrustNo, const std::string& bizNo,
                        const AccountPtr& account) {
    static const char separator[] = "____";
    std::string key;
    key.reserve(64 + fundAccount.size() + stkCode.size() + entrustBSName.size() + entrustNo.size() +
                bizNo.size() +
                (account ? account->branchNo.size() + account->fundAccount.size() : 0));
    key += std::to_string(bizDate);
    key += separator;
    key += std::to_string(bizTime);
    key += separator;
    key += fundAccount;
    key += separator;
    key += stkCode;
    key += separator;
    key += entrustBSName;
    key += separator;
    key += entrustNo;
    key += separator;
    key += bizNo;
    key += separator;
    if (account) {
        key += account->branchNo;
        key += ':';
        key += account->fundAccount;
    }
    return key;
}

}  // namespace zvbench
