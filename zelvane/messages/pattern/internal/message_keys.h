#pragma once
// Key texts of the message classes. Each form is written once here and used
// by every class of both links that follows it; a class's genKey builds the
// same text from its arguments that its toStream writes from its members.

#include <iosfwd>
#include <string>

#include "zelvane/common/account_info.h"
#include "zelvane/messages/export.h"
#include "zelvane/messages/pattern/key_forms.h"

namespace zelvane {

// Separator of the parts of the delivery and fund-flow keys: "____".
ZV_CONNECT_API extern const std::string KEY_SEPARATOR;

// Writes nothing: toLogStream of every class and toStream of the empty key.
ZV_CONNECT_API std::ostringstream& emptyStreamForm(std::ostringstream& os);

// The account record's own key text; nothing for a null record.
ZV_CONNECT_API std::ostringstream& writeAccountKey(std::ostringstream& os,
                                                   const CAccountInfoPtr& account);
ZV_CONNECT_API std::string accountKey(const CAccountInfoPtr& account);

// Seven parts each followed by the separator, then the account's key text.
ZV_CONNECT_API std::ostringstream& writeDeliveryKey(
    std::ostringstream& os, int bizDate, int bizTime, const std::string& fundAccount,
    const std::string& stkCode, const std::string& entrustBSName, const std::string& entrustNo,
    const std::string& bizNo, const CAccountInfoPtr& account);
ZV_CONNECT_API std::string deliveryKey(int bizDate, int bizTime, const std::string& fundAccount,
                                       const std::string& stkCode, const std::string& entrustBSName,
                                       const std::string& entrustNo, const std::string& bizNo,
                                       const CAccountInfoPtr& account);

// The account's key text, then five parts each preceded by the separator.
ZV_CONNECT_API std::ostringstream& writeFundFlowKey(std::ostringstream& os,
                                                    const CAccountInfoPtr& account, int bizDate,
                                                    const std::string& serialNo,
                                                    const std::string& exchangeType,
                                                    const std::string& stockCode,
                                                    const std::string& positionStr);
ZV_CONNECT_API std::string fundFlowKey(const CAccountInfoPtr& account, int bizDate,
                                       const std::string& serialNo, const std::string& exchangeType,
                                       const std::string& stockCode,
                                       const std::string& positionStr);

}  // namespace zelvane

// genKey and toStream of each key form, defined with the class's other
// members; the declarations are in key_forms.h.
#define ZV_KEY_IMPL_EmptyKey(Cls)                                     \
    std::string Cls::genKey() { return std::string(); }               \
    std::ostringstream& Cls::toStream(std::ostringstream& os) const { \
        return ::zelvane::emptyStreamForm(os);                        \
    }
#define ZV_KEY_IMPL_AccountKey(Cls)                                   \
    std::string Cls::genKey(::zelvane::CAccountInfoPtr account) {     \
        return ::zelvane::accountKey(account);                        \
    }                                                                 \
    std::ostringstream& Cls::toStream(std::ostringstream& os) const { \
        return ::zelvane::writeAccountKey(os, m_accountInfo);         \
    }
#define ZV_KEY_IMPL_DeliveryKey(Cls)                                                               \
    std::string Cls::genKey(int bizDate, int bizTime, std::string fundAccount,                     \
                            std::string stkCode, std::string entrustBSName, std::string entrustNo, \
                            std::string bizNo, ::zelvane::CAccountInfoPtr account) {               \
        return ::zelvane::deliveryKey(bizDate, bizTime, fundAccount, stkCode, entrustBSName,       \
                                      entrustNo, bizNo, account);                                  \
    }                                                                                              \
    std::ostringstream& Cls::toStream(std::ostringstream& os) const {                              \
        return ::zelvane::writeDeliveryKey(os, bizDate, bizTime, fundAccount, stkCode,             \
                                           entrustBSName, entrustNo, bizNo, m_accountInfo);        \
    }
#define ZV_KEY_IMPL_FundFlowKey(Cls)                                                               \
    std::string Cls::genKey(::zelvane::CAccountInfoPtr account, int bizDate, std::string serialNo, \
                            std::string exchangeType, std::string stockCode,                       \
                            std::string positionStr) {                                             \
        return ::zelvane::fundFlowKey(account, bizDate, serialNo, exchangeType, stockCode,         \
                                      positionStr);                                                \
    }                                                                                              \
    std::ostringstream& Cls::toStream(std::ostringstream& os) const {                              \
        return ::zelvane::writeFundFlowKey(os, m_accountInfo, bizDate, serialNo, exchangeType,     \
                                           stockCode, positionStr);                                \
    }
